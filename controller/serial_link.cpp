// The RS-232 side of the link: opening the port and collecting screen dumps.
#include "controller/serial_link.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "controller/open_failure_text.h"
#include "controller/tessivane_controller.h"
#include "platform/debug_trace.h"
#include "platform/port_name.h"
#include "protocol/messages.h"
#include "protocol/traffic_meaning.h"

namespace tessivane {

namespace {
constexpr SerialTimeouts kOpenTimeouts{kNoInterByteTimeout, 3000, 0, 3000, 0};
constexpr auto kReceiveTimeoutMs = static_cast<std::uint32_t>(kScreenAnswerTimeout.count());
constexpr SerialTimeouts kReceiveTimeouts{kNoInterByteTimeout, kReceiveTimeoutMs, 0,
                                          kReceiveTimeoutMs, 0};
// The line is quiet, and a transfer over, after this long without a byte.
constexpr std::chrono::milliseconds kPauseBetweenReads{50};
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

bool openSerialLink(SerialPort& port, const AppSettings& settings, MessageBox& messageBox) {
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(port.linkLock());
        try {
            if (port.isOpen()) {
                port.flush();
                port.close();
            }
            port.setBytesize(static_cast<int>(leadingNumber(settings.dataBits.view())));
            port.setBaudrate(leadingNumber(settings.baudRate.view()));
            port.setParity(parityFromSetting(settings.parity.view()));
            port.setFlowcontrol(flowControlFromSetting(settings.flowControl.view()));
            port.setStopbits(stopBitsFromSetting(settings.stopBits.view()));
            port.setPort(settings.serialPort.str());
            port.setTimeout(kOpenTimeouts);
            // Success is judged by asking whether the port is open; what the
            // open threw only says why not.
            std::string cause;
            try {
                port.open();
            } catch (const std::exception& error) {
                cause = openFailureCause(settings.serialPort.view(), error);
            }
            if (!port.isOpen()) {
                failure = std::string(kFailedToOpenSerialPort) + "\n" +
                          (cause.empty() ? openFailureCause(settings.serialPort.view()) : cause);
            }
        } catch (const std::exception&) {
            failure = kErrorInitializingSerial;
        }
    }
    // The box waits for the user; the link lock is already released so the
    // serial worker is not held up meanwhile.
    if (!failure.empty()) {
        messageBox.show(kAppCaption, failure);
        return false;
    }
    return true;
}

// The worker sleeps until the port has bytes, the screen-update switch comes
// on, the port is opened, or shutdown: an idle link costs nothing.
void TessivaneController::serialThreadMain() {
    while (!isStopping()) {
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
        try {
            switch (port_.waitForInput(kWaitWithoutLimit)) {
                case InputWait::Ready:
                    serialWorkerPass();
                    break;
                case InputWait::Gone:
                    serialPortGone();
                    break;
                case InputWait::Timeout:
                case InputWait::Woken:
                    break;
            }
        } catch (const std::exception&) {
            debugTrace("Error in Serial Thread");
        }
    }
}

void TessivaneController::waitForScreenUpdateSwitch() {
    std::unique_lock lock(pollMutex_);
    while (!isStopping() && !isScreenUpdateOn() && !isSerialLinkLost()) {
        clock_.waitUntil(lock, wake_, WaitClock::kNever);
    }
}

// A device that hung up (an adapter pulled, the unit switched off behind a
// bridge) would report its hang-up to every wait at once, for ever. Closing
// the port ends that; the worker then waits for the device to come back,
// and the mirror says so, where a message box would only stack up.
void TessivaneController::serialPortGone() {
    debugTrace("The serial port is gone; waiting for it to come back");
    {
        std::lock_guard<std::mutex> lock(port_.linkLock());
        if (port_.isOpen()) {
            port_.close();
        }
    }
    if (linkMode() != LinkMode::Serial || isPseudoTerminalNumber(port_.portName())) {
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
        std::lock_guard<std::mutex> lock(port_.linkLock());
        if (!port_.isOpen()) {
            try {
                port_.open();
            } catch (const std::exception&) {
                // Still away, or not ours yet: udev gives the group access after.
            }
            if (!port_.isOpen()) {
                return false;
            }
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
        deviceWatch_->waitForChange(devicePathForPortName(port_.portName()), kReconnectRetry);
    } else {
        pauseMs(static_cast<int>(kReconnectRetry.count()));
    }
}

void TessivaneController::serialWorkerPass() {
    try {
        {
            std::lock_guard<std::mutex> lock(port_.linkLock());
            if (!port_.isOpen() || !isScreenUpdateOn() || port_.available() == 0) {
                return;
            }
            port_.setTimeout(kReceiveTimeouts);
        }
        receiveSerialDump();
    } catch (const std::exception&) {
        debugTrace("Error in Serial Thread");
    }
}

// Reads until the line has been quiet for a pause, or at once when what came
// holds a whole dump and nothing more is waiting.
void TessivaneController::receiveSerialDump() {
    std::vector<std::uint8_t> total;
    bool started = false;
    for (;;) {
        std::vector<std::uint8_t> chunk;
        {
            std::lock_guard<std::mutex> lock(port_.linkLock());
            if (port_.available() == 0) {
                break;
            }
            port_.read(chunk, kDumpLength);
        }
        noteAnswerBytes();
        if (!started && findFirstDumpStart(chunk)) {
            setProgress(1);
            started = true;
        }
        total.insert(total.end(), chunk.begin(), chunk.end());
        if (started) {
            setProgress(static_cast<int>(static_cast<double>(total.size()) / kDumpLength * 100.0));
        }
        if (isStopping() || (port_.available() == 0 && holdsWholeDumpAtLastStart(total))) {
            break;
        }
        if (port_.waitForInput(kPauseBetweenReads) != InputWait::Ready) {
            break;
        }
    }
    traffic_.received(total, TransferLink::Serial);

    if (total.size() >= kDumpLength) {
        const auto start = findLastDumpStart(total);
        if (start && total.size() - (*start + kDumpStartBytes) >= kDumpPayloadMinimum) {
            decodeScreenDump(total.data() + *start + kDumpStartBytes);
        }
    } else if (!total.empty()) {
        {
            std::lock_guard<std::mutex> lock(port_.linkLock());
            port_.flush();
        }
        if (isShortReplyLength(total.size())) {
            scheduleScreenRequest(kShortReplyExtraDelayMs);
        }
    }
}

}  // namespace tessivane
