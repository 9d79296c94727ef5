// The RS-232 side of the link: opening the port and collecting screen dumps.
#include "controller/serial_link.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "controller/link_timing.h"
#include "controller/open_failure_text.h"
#include "controller/tessivane_controller.h"
#include "platform/debug_trace.h"
#include "platform/port_name.h"
#include "protocol/messages.h"

namespace tessivane {

namespace {
// Reads take only the bytes already waiting, so the read timeout never runs;
// the write timeout bounds a write on a line that flow control holds up.
constexpr SerialTimeouts kOpenTimeouts{kNoInterByteTimeout, 3000, 0, 3000, 0};
constexpr int kShortReplyExtraDelayMs = 500;

// The leading decimal number of the text, like the C library's atoi.
std::uint32_t leadingNumber(std::string_view text) {
    std::uint32_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}
}  // namespace

namespace {
template <class Value, std::size_t N>
Value fromSettingText(const std::array<SettingText<Value>, N>& texts, std::string_view text,
                      Value otherwise) {
    for (const auto& entry : texts) {
        if (entry.text == text) {
            return entry.value;
        }
    }
    return otherwise;
}
}  // namespace

StopBits stopBitsFromSetting(std::string_view text) {
    return fromSettingText(kStopBitsTexts, text, StopBits::Two);
}

Parity parityFromSetting(std::string_view text) {
    return fromSettingText(kParityTexts, text, Parity::None);
}

FlowControl flowControlFromSetting(std::string_view text) {
    return fromSettingText(kFlowControlTexts, text, FlowControl::None);
}

SerialLineSettings serialLineSettings(const AppSettings& settings) {
    SerialLineSettings line;
    line.port = settings.serialPort.str();
    line.baudRate = leadingNumber(settings.baudRate.view());
    line.dataBits = static_cast<int>(leadingNumber(settings.dataBits.view()));
    line.parity = parityFromSetting(settings.parity.view());
    line.stopBits = stopBitsFromSetting(settings.stopBits.view());
    line.flowControl = flowControlFromSetting(settings.flowControl.view());
    return line;
}

std::string reopenSerialPort(SerialPort& port, const SerialLineSettings& line) {
    try {
        if (port.isOpen()) {
            port.flush();
            port.close();
        }
        port.setBytesize(line.dataBits);
        port.setBaudrate(line.baudRate);
        port.setParity(line.parity);
        port.setFlowcontrol(line.flowControl);
        port.setStopbits(line.stopBits);
        port.setPort(line.port);
        port.setTimeout(kOpenTimeouts);
        // Success is judged by asking whether the port is open; what the
        // open threw only says why not.
        std::string cause;
        try {
            port.open();
        } catch (const std::exception& error) {
            cause = openFailureCause(line.port, error);
        }
        if (!port.isOpen()) {
            return std::string(kFailedToOpenSerialPort) + "\n" +
                   (cause.empty() ? openFailureCause(line.port) : cause);
        }
    } catch (const std::exception& error) {
        debugTrace(std::string("Setting up the serial port: ") + error.what());
        return kErrorInitializingSerial;
    }
    return {};
}

std::string failureCause(std::string_view failure) {
    const std::size_t lineEnd = failure.find('\n');
    return lineEnd == std::string_view::npos ? std::string(failure)
                                             : std::string(failure.substr(lineEnd + 1));
}

bool openSerialLink(SerialPort& port, const AppSettings& settings, MessageBox& messageBox) {
    const std::string failure = reopenSerialPort(port, serialLineSettings(settings));
    if (!failure.empty()) {
        messageBox.show(kAppCaption, failure);
        return false;
    }
    return true;
}

// The worker sleeps until the port has bytes, the line goes quiet after some,
// the screen-update switch comes on, an open is asked for, or shutdown: an
// idle link costs nothing.
void TessivaneController::serialThreadMain() {
    while (!isStopping()) {
        try {
            applyPendingOpen();
            if (isSerialLinkLost()) {
                if (!reconnectSerialLink()) {
                    waitForSerialDevice();
                }
                continue;
            }
            if (!isScreenUpdateOn()) {
                waitForScreenUpdateSwitch();
                continue;
            }
            const auto limit = reader_.heldBytes() > 0 ? kLineQuietPause : kWaitWithoutLimit;
            switch (port_.waitForInput(limit)) {
                case InputWait::Ready:
                    // Waiting bytes win over the wake of a switch turned off
                    // during the wait: they are left for when it comes on.
                    if (isScreenUpdateOn()) {
                        readWaitingBytes();
                    }
                    break;
                case InputWait::Timeout:
                    lineWentQuiet();
                    break;
                case InputWait::Gone:
                    serialPortGone();
                    break;
                case InputWait::Woken:
                    break;
            }
        } catch (const std::exception& error) {
            debugTrace(std::string("Error in Serial Thread: ") + error.what());
        }
    }
}

void TessivaneController::serialWorkerPass() {
    try {
        applyPendingOpen();
        if (!port_.isOpen() || !isScreenUpdateOn()) {
            return;
        }
        if (port_.available() > 0) {
            readWaitingBytes();
        } else {
            lineWentQuiet();
        }
    } catch (const std::exception& error) {
        debugTrace(std::string("Error in Serial Thread: ") + error.what());
    }
}

// The user's open (Preferences, start-up) replaces whatever the line was
// doing: bytes held from the old line mean nothing on the new one, and a wait
// for a vanished device ends.
void TessivaneController::applyPendingOpen() {
    std::optional<SerialLineSettings> line;
    {
        std::lock_guard lock(pendingOpenMutex_);
        line.swap(pendingOpen_);
        openPending_.store(false);
    }
    if (!line) {
        return;
    }
    // An answer under way is lost with the old line; the new one is asked
    // for the screen below.
    reader_ = DumpStreamReader{};
    setProgress(0);
    std::string failure;
    {
        std::lock_guard lock(portMutex_);
        failure = reopenSerialPort(port_, *line);
        portName_ = line->port;
        openedLink_ = linkIdentity(devicePathForPortName(portName_));
        openFailure_ = failureCause(failure);
    }
    if (!failure.empty()) {
        showMessage(failure);
    } else {
        scheduleScreenRequest(0);  // a new line, or a new unit: the mirror catches up
    }
}

void TessivaneController::waitForScreenUpdateSwitch() {
    std::unique_lock lock(pollMutex_);
    while (!isStopping() && !isScreenUpdateOn() && !isSerialLinkLost() && !openPending_.load()) {
        clock_.waitUntil(lock, wake_, WaitClock::kNever);
    }
}

// A device that hung up (an adapter pulled, the unit switched off behind a
// bridge) would report its hang-up to every wait at once, for ever. Closing
// the port ends that; the worker then waits for the device to come back,
// and the mirror says so, where a message box would only stack up.
void TessivaneController::serialPortGone() {
    debugTrace("The serial port is gone; waiting for it to come back");
    std::string name;
    {
        std::lock_guard lock(portMutex_);
        if (port_.isOpen()) {
            port_.close();
        }
        name = portName_;
    }
    reader_ = DumpStreamReader{};
    setProgress(0);
    if (linkMode() != LinkMode::Serial || isPseudoTerminalNumber(name)) {
        return;  // each press says once that the link is down
    }
    {
        std::lock_guard lock(pollMutex_);
        serialLinkLost_.store(true);
        schedule_.answerReceived();  // the note below says why none comes
    }
    showStaleNote(disconnectedNote());
}

// The same device name and line settings as before: the port keeps them
// while closed. A port the user has reopened meanwhile (Preferences), or a
// change to MIDI, ends the wait as well.
bool TessivaneController::reconnectSerialLink() {
    if (linkMode() == LinkMode::Serial) {
        std::lock_guard lock(portMutex_);
        if (!port_.isOpen()) {
            const auto link = linkIdentity(devicePathForPortName(portName_));
            if (openedLink_ && link == openedLink_) {
                return false;  // the old link: whatever it reaches now is not the unit
            }
            try {
                port_.open();
            } catch (const std::exception&) {
                // Still away, or not ours yet: udev gives the group access after.
            }
            if (!port_.isOpen()) {
                return false;
            }
            openedLink_ = link;
        }
    }
    serialLinkBack();
    return true;
}

void TessivaneController::serialLinkBack() {
    debugTrace("The serial port is back");
    serialLinkLost_.store(false);
    refreshAfterReturn();
}

void TessivaneController::waitForSerialDevice() {
    if (deviceWatch_ != nullptr) {
        std::string name;
        {
            std::lock_guard lock(portMutex_);
            name = portName_;
        }
        deviceWatch_->waitForChange(devicePathForPortName(name), kReconnectRetry);
    } else {
        pauseMs(static_cast<int>(kReconnectRetry.count()));
    }
}

// Only the bytes already waiting: the worker never sits in a read, so an open,
// the switch or shutdown reach it at its next wait.
void TessivaneController::readWaitingBytes() {
    const std::size_t waiting = port_.available();
    if (waiting == 0) {
        return;
    }
    std::vector<std::uint8_t> chunk;
    port_.read(chunk, std::min(waiting, DumpStreamReader::kHeldLimit));
    if (chunk.empty()) {
        return;
    }
    noteAnswerBytes();
    for (const StreamTransfer& transfer : reader_.receive(chunk)) {
        traffic_.received(transfer.bytes, TransferLink::Serial);
        if (transfer.end == TransferEnd::Dump) {
            decodeScreenDump(transfer.dumpPayload().data());
        }
    }
    const int percent = reader_.dumpPercent();
    if (percent > 0) {
        setProgress(percent);
    }
}

// A transfer that is no dump ends when the line goes quiet; after a short
// reply the unit usually serves a fresh request.
void TessivaneController::lineWentQuiet() {
    const std::optional<StreamTransfer> transfer = reader_.lineQuiet();
    if (!transfer) {
        return;
    }
    traffic_.received(transfer->bytes, TransferLink::Serial);
    setProgress(0);
    if (transfer->isShortReply()) {
        scheduleScreenRequest(kShortReplyExtraDelayMs);
    }
}

}  // namespace tessivane
