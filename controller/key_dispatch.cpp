// From a pending press to bytes on the link, and the screen refresh that follows.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include "controller/tessivane_controller.h"
#include "protocol/messages.h"
#include "protocol/program_change.h"

namespace tessivane {

namespace {
// The stored delay is a signed number the user types; the wait stays between
// zero and the largest int whatever the sum.
int boundedWaitMs(int extraDelayMs, std::int32_t screenRequestDelay) {
    const std::int64_t sum = std::int64_t{extraDelayMs} + screenRequestDelay;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}
}  // namespace

void TessivaneController::sendKeys(int keyIndex, std::uint32_t keyStateWord) {
    try {
        const KeyMessage message = buildKeyMessage(keyStateWordFor(keyIndex, keyStateWord));
        switch (linkMode()) {
            case LinkMode::Serial:
                port_.write(message.data(), message.size());
                break;
            case LinkMode::Sysex:
                sendSysex(message.data(), message.size());
                break;
            case LinkMode::None:
                break;
        }
        sleeper_.sleepMs(kKeyMessagePauseMs);
    } catch (const std::exception&) {
        showMessage(kProblemCommunicating);
    }
}

void TessivaneController::sendTableKey(int paramIndex) {
    const KeyInfo& key = kKeyTable.at(paramIndex);
    if (key.singleBit >= 0) {
        sendKeys(key.singleBit, 0);
    } else {
        sendKeys(0, key.word);
    }
}

void TessivaneController::requestScreen(int extraDelayMs) {
    if (!isScreenUpdateOn()) {
        return;
    }
    try {
        sleeper_.sleepMs(boundedWaitMs(extraDelayMs, settings_.screenRequestDelay.get()));
        if (linkMode() == LinkMode::Serial) {
            port_.write(kScreenRequest.data(), kScreenRequest.size());
        } else {
            sendSysex(kScreenRequest.data(), kScreenRequest.size());
        }
    } catch (const std::exception&) {
        showMessage(kErrorSendingScreenRequest);
    }
}

bool TessivaneController::refreshFollows(const KeyInfo& key) const {
    switch (key.group) {
        case UpdateGroup::NoKey:
        case UpdateGroup::Never:
            return false;
        case UpdateGroup::Always:
            return true;
        default:
            break;
    }
    // The groups with a setting are numbered in the order of kScreenUpdateFlags.
    const auto flag =
        static_cast<std::size_t>(key.group) - static_cast<std::size_t>(UpdateGroup::Numbers);
    return (settings_.*kScreenUpdateFlags.at(flag)).get() != 0;
}

void TessivaneController::serviceNextPendingKey() {
    for (int paramIndex : kServiceOrder) {
        if (pending_[paramIndex].exchange(0) == 0) {
            continue;
        }
        const KeyInfo& key = kKeyTable[paramIndex];
        sendTableKey(paramIndex);
        if (refreshFollows(key)) {
            requestScreen(key.extraDelayMs);
        }
        return;  // further presses wait for the next pass
    }
}

void TessivaneController::runProgramChange(std::string_view typedNumber) {
    for (const ProgramChangeStep& step : programChangeSteps(typedNumber)) {
        switch (step.kind) {
            case ProgramChangeStep::Kind::Key:
                sendTableKey(step.value);
                break;
            case ProgramChangeStep::Kind::Pause:
                sleeper_.sleepMs(step.value);
                break;
            case ProgramChangeStep::Kind::ScreenRequest:
                requestScreen(step.value);
                break;
        }
    }
}

}  // namespace tessivane
