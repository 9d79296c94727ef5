// From a queued press or sequence to bytes on the link, and the screen
// refresh that follows.
#include <cstdint>
#include <exception>
#include <string>

#include "controller/link_timing.h"
#include "controller/open_failure_text.h"
#include "controller/screen_update_groups.h"
#include "controller/tessivane_controller.h"
#include "controller/user_messages.h"
#include "platform/debug_trace.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"

namespace tessivane {

void TessivaneController::sendSysex(std::span<const std::uint8_t> message) {
    if (sysexOut_ != nullptr) {
        sysexOut_->sendSysex(message.data(), message.size());
    }
}

bool TessivaneController::sendTableKey(int key) {
    if (isLinkAway()) {
        debugTrace("A key was not sent: the link to the unit is away");
        return false;
    }
    const KeyInfo& info = kKeyTable.at(key);
    const KeyMessage message =
        buildKeyMessage(keyStateWordFor(info.singleBit, info.singleBit >= 0 ? 0 : info.word));
    try {
        switch (linkMode()) {
            case LinkMode::Serial: {
                std::size_t written = 0;
                {
                    std::lock_guard lock(portMutex_);
                    written = port_.write(message.data(), message.size());
                }
                traffic_.sent({message.data(), written});
                break;
            }
            case LinkMode::Sysex:
                sendSysex(message);
                traffic_.sent(message);
                break;
            case LinkMode::None:
                break;
        }
    } catch (const std::exception& error) {
        debugTrace(std::string("Sending a key: ") + error.what());
        showMessage(std::string(kProblemCommunicating) + "\n" + sendFailureLine(error));
        return false;
    }
    pauseMs(kKeyMessagePauseMs);
    return true;
}

bool TessivaneController::sendScreenRequest() {
    if (isLinkAway()) {
        return false;
    }
    try {
        if (linkMode() == LinkMode::Serial) {
            std::size_t written = 0;
            {
                std::lock_guard lock(portMutex_);
                written = port_.write(kScreenRequest.data(), kScreenRequest.size());
            }
            traffic_.sent({kScreenRequest.data(), written});
        } else {
            sendSysex(kScreenRequest);
            traffic_.sent(kScreenRequest);
        }
        if (linkMode() != LinkMode::None) {
            std::lock_guard lock(pollMutex_);
            schedule_.expectAnswerBy(clock_.now() + kScreenAnswerTimeout);
        }
        wake_.notify_all();  // the poll thread now also waits for the answer
        return true;
    } catch (const std::exception& error) {
        debugTrace(std::string("Sending a screen request: ") + error.what());
        showMessage(std::string(kErrorSendingScreenRequest) + "\n" + sendFailureLine(error));
        return false;
    }
}

void TessivaneController::requestScreenNow(int extraDelayMs) {
    if (!isScreenUpdateOn()) {
        return;
    }
    if (pauseMs(screenRequestWaitMs(extraDelayMs, settings_.screenRequestDelay.get()))) {
        sendScreenRequest();
    }
}

bool TessivaneController::refreshFollows(int key) const {
    const KeyInfo& info = kKeyTable[key];
    if (const auto row = screenUpdateGroupRow(info.group)) {
        return settings_.updateOn[*row].get() != 0;
    }
    return info.group == UpdateGroup::Always;
}

// A key that could not be sent plans no screen request: the user has just
// been told the link failed, and a second box for the request would only
// stack on the first.
void TessivaneController::sendQueuedKey(int key) {
    const bool sent = sendTableKey(key);
    const bool wantsScreen = sent && refreshFollows(key) && isScreenUpdateOn();
    std::lock_guard lock(pollMutex_);
    schedule_.keySent(clock_.now(), wantsScreen, kKeyTable[key].extraDelayMs,
                      settings_.screenRequestDelay.get());
}

std::string TessivaneController::sendFailureLine(const std::exception& error) const {
    if (linkMode() == LinkMode::Sysex) {
        return std::string("the MIDI output: ") + error.what();
    }
    std::lock_guard lock(portMutex_);
    if (!port_.isOpen()) {
        return closedPortCause(portName_, openFailure_);
    }
    return sendFailureCause(portName_, error);
}

// On the poll thread, so the queue waits behind it: presses made meanwhile go
// out after its last step, in the order they were made. The steps after a key
// that failed are dropped: the unit would take them from the wrong place, and
// the user has been told once.
void TessivaneController::runSequence(const Sequence& sequence) {
    for (const SequenceStep& step : sequence) {
        if (isStopping()) {
            return;
        }
        bool failed = false;
        switch (step.kind) {
            case SequenceStep::Kind::Key:
                if (step.value >= kFirstKeyIndex && step.value < kParameterCount) {
                    failed = !sendTableKey(step.value);
                }
                break;
            case SequenceStep::Kind::Pause:
                pauseMs(step.value);
                break;
            case SequenceStep::Kind::ScreenRequest:
                requestScreenNow(step.value);
                break;
        }
        if (failed) {
            debugTrace("A sequence stopped at a key that could not be sent");
            break;
        }
    }
    std::lock_guard lock(pollMutex_);
    schedule_.sequenceRan(clock_.now());
}

}  // namespace tessivane
