// The RS-232 side of the link: opening the port and collecting screen dumps.
#include "controller/serial_link.h"

#include <charconv>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "controller/open_failure_text.h"
#include "controller/tessivane_controller.h"
#include "platform/debug_trace.h"
#include "protocol/messages.h"

namespace tessivane {

namespace {
constexpr SerialTimeouts kOpenTimeouts{kNoInterByteTimeout, 3000, 0, 3000, 0};
constexpr SerialTimeouts kReceiveTimeouts{kNoInterByteTimeout, 3500, 0, 3500, 0};
constexpr int kPauseBetweenReadsMs = 50;
constexpr int kShortReplyExtraDelayMs = 500;

// Held while the link is re-opened and around each of the worker's port
// reads, so that the worker never starts a read on a half-opened port.
std::mutex& serialLinkMutex() {
    static std::mutex mutex;
    return mutex;
}

// The leading decimal number of the text, like the C library's atoi.
std::uint32_t leadingNumber(std::string_view text) {
    std::uint32_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

bool isShortReplyAskingForRetry(std::size_t length) {
    return length >= 34 && length <= 36;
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
        std::lock_guard<std::mutex> lock(serialLinkMutex());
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

void TessivaneController::serialThreadMain() {
    while (!stop_.load()) {
        sleeper_.sleepMs(kSerialPollIntervalMs);
        serialWorkerPass();
    }
}

void TessivaneController::serialWorkerPass() {
    try {
        {
            std::lock_guard<std::mutex> lock(serialLinkMutex());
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

void TessivaneController::receiveSerialDump() {
    std::vector<std::uint8_t> total;
    bool started = false;
    for (;;) {
        std::vector<std::uint8_t> chunk;
        {
            std::lock_guard<std::mutex> lock(serialLinkMutex());
            if (port_.available() == 0) {
                break;
            }
            port_.read(chunk, kDumpLength);
        }
        if (!started && findFirstDumpStart(chunk)) {
            setProgress(1);
            started = true;
        }
        total.insert(total.end(), chunk.begin(), chunk.end());
        if (started) {
            setProgress(static_cast<int>(static_cast<double>(total.size()) / kDumpLength * 100.0));
        }
        sleeper_.sleepMs(kPauseBetweenReadsMs);
    }

    if (total.size() >= kDumpLength) {
        const auto start = findLastDumpStart(total);
        if (start && total.size() - (*start + kDumpStartBytes) >= kDumpPayloadMinimum) {
            decodeScreenDump(total.data() + *start + kDumpStartBytes);
        }
    } else if (!total.empty()) {
        {
            std::lock_guard<std::mutex> lock(serialLinkMutex());
            port_.flush();
        }
        if (isShortReplyAskingForRetry(total.size())) {
            requestScreen(kShortReplyExtraDelayMs);
        }
    }
}

}  // namespace tessivane
