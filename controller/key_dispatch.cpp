// From a queued press to bytes on the link, and the screen refresh that follows.
#include <cstdint>
#include <exception>

#include "controller/tessivane_controller.h"
#include "platform/debug_trace.h"
#include "protocol/messages.h"
#include "protocol/program_change.h"

namespace tessivane {

bool TessivaneController::sendKeys(int keyIndex, std::uint32_t keyStateWord) {
    if (isLinkAway()) {
        debugTrace("A key was not sent: the link to the unit is away");
        return false;
    }
    try {
        const KeyMessage message = buildKeyMessage(keyStateWordFor(keyIndex, keyStateWord));
        switch (linkMode()) {
            case LinkMode::Serial: {
                const std::size_t written = port_.write(message.data(), message.size());
                traffic_.sent({message.data(), written});
                break;
            }
            case LinkMode::Sysex:
                sendSysex(message.data(), message.size());
                traffic_.sent(message);
                break;
            case LinkMode::None:
                break;
        }
    } catch (const std::exception&) {
        showMessage(kProblemCommunicating);
        return false;
    }
    pauseMs(kKeyMessagePauseMs);
    return true;
}

bool TessivaneController::sendTableKey(int paramIndex) {
    const KeyInfo& key = kKeyTable.at(paramIndex);
    if (key.singleBit >= 0) {
        return sendKeys(key.singleBit, 0);
    }
    return sendKeys(0, key.word);
}

bool TessivaneController::sendScreenRequest() {
    if (isLinkAway()) {
        return false;
    }
    try {
        if (linkMode() == LinkMode::Serial) {
            const std::size_t written = port_.write(kScreenRequest.data(), kScreenRequest.size());
            traffic_.sent({kScreenRequest.data(), written});
        } else {
            sendSysex(kScreenRequest.data(), kScreenRequest.size());
            traffic_.sent(kScreenRequest);
        }
        if (linkMode() != LinkMode::None) {
            std::lock_guard lock(pollMutex_);
            schedule_.expectAnswerBy(clock_.now() + kScreenAnswerTimeout);
        }
        wake_.notify_all();  // the poll thread now also waits for the answer
        return true;
    } catch (const std::exception&) {
        showMessage(kErrorSendingScreenRequest);
        return false;
    }
}

void TessivaneController::requestScreen(int extraDelayMs) {
    if (!isScreenUpdateOn()) {
        return;
    }
    if (pauseMs(screenRequestWaitMs(extraDelayMs, settings_.screenRequestDelay.get()))) {
        sendScreenRequest();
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

// A key that could not be sent plans no screen request: the user has just
// been told the link failed, and a second box for the request would only
// stack on the first.
void TessivaneController::serviceNextPendingKey(int paramIndex) {
    const KeyInfo& key = kKeyTable[paramIndex];
    const bool sent = sendTableKey(paramIndex);
    const bool wantsScreen = sent && refreshFollows(key) && isScreenUpdateOn();
    std::lock_guard lock(pollMutex_);
    schedule_.keySent(clock_.now(), wantsScreen, key.extraDelayMs,
                      settings_.screenRequestDelay.get());
}

void TessivaneController::runProgramChange(std::string_view typedNumber) {
    for (const ProgramChangeStep& step : programChangeSteps(typedNumber)) {
        if (isStopping()) {
            return;
        }
        switch (step.kind) {
            case ProgramChangeStep::Kind::Key:
                sendTableKey(step.value);
                break;
            case ProgramChangeStep::Kind::Pause:
                pauseMs(step.value);
                break;
            case ProgramChangeStep::Kind::ScreenRequest:
                requestScreen(step.value);
                break;
        }
    }
}

}  // namespace tessivane
