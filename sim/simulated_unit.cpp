/*
 * Runs received bytes through a framer, logs each whole message, and lets keys change the panel
 * state and requests produce an answer. The screen is redrawn from the panel state after a key, so
 * a dump shows the keys handled before it. Public members take the mutex; the private helpers
 * expect it to be held already.
 */
#include "sim/simulated_unit.h"

#include "sim/unit_message.h"
#include "sim/unit_screen.h"

namespace tessivane::sim {

// Relies on panel_ being declared before screen_, since members are initialised in declaration
// order.
SimulatedUnit::SimulatedUnit() : screen_(renderUnitScreen(panel_)) {}

UnitReply SimulatedUnit::feed(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    UnitReply reply;
    // One time serves all messages completed by this call, so both logs stay equal in length and
    // pair up by index.
    const auto now = std::chrono::steady_clock::now();
    for (const auto& message : framer_.push(bytes)) {
        receivedMessages_.push_back(message);
        receivedMessageTimes_.push_back(now);
        const auto recognised = recogniseUnitMessage(message);
        if (!recognised) {
            continue;
        }
        if (recognised->kind == UnitMessage::Kind::Key) {
            pressKey(recognised->keyStateWord);
            continue;
        }
        UnitReply answer = answerRequest();
        // Several requests in one call have their answers joined in order into a single reply.
        reply.bytes.insert(reply.bytes.end(), answer.bytes.begin(), answer.bytes.end());
        if (answer.hangUp) {
            reply.hangUp = true;
            // Drops any partial message, so the next line does not start in the middle of an old
            // one.
            framer_.reset();
            break;
        }
    }
    return reply;
}

void SimulatedUnit::pressKey(std::uint32_t keyStateWord) {
    const auto key = keyIndexForWord(keyStateWord);
    if (!key) {
        return;
    }
    receivedKeys_.push_back(*key);
    applyKey(panel_, *key);
    screen_ = renderUnitScreen(panel_);
}

// Not entered in receivedKeys_, which holds only keys that came over the line.
void SimulatedUnit::pressOnPanel(int key) {
    std::lock_guard lock(mutex_);
    applyKey(panel_, key);
    screen_ = renderUnitScreen(panel_);
}

UnitReply SimulatedUnit::answerRequest() {
    ++screenRequests_;
    MisbehaviourSettings& bad = misbehaviour_;
    Misbehaviour mode = Misbehaviour::Normal;
    // With ShortThenGarbage and times 2, the answers are short, then garbage with a dump, then
    // normal. A negative count is never lowered, so it lasts until the setting changes.
    if (bad.mode != Misbehaviour::Normal && bad.times != 0) {
        mode = modeOfAnswer(bad.mode, misbehavingAnswers_++);
        if (bad.times > 0) {
            --bad.times;
        }
    }
    if (carriesWholeDump(mode)) {
        ++wholeDumpsSent_;
        lastDumpedScreen_ = screen_;
    }
    return answerScreenRequest(mode, bad.length, screen_);
}

void SimulatedUnit::setMisbehaviour(const MisbehaviourSettings& settings) {
    std::lock_guard lock(mutex_);
    misbehaviour_ = settings;
    // Restarting the count makes a newly set ShortThenGarbage begin with its short reply again.
    misbehavingAnswers_ = 0;
}

MisbehaviourSettings SimulatedUnit::misbehaviour() const {
    std::lock_guard lock(mutex_);
    return misbehaviour_;
}

MonoBitmap SimulatedUnit::screen() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

FrontPanelState SimulatedUnit::panelState() const {
    std::lock_guard lock(mutex_);
    return panel_;
}

std::vector<std::vector<std::uint8_t>> SimulatedUnit::receivedMessages() const {
    std::lock_guard lock(mutex_);
    return receivedMessages_;
}

std::vector<std::chrono::steady_clock::time_point> SimulatedUnit::receivedMessageTimes() const {
    std::lock_guard lock(mutex_);
    return receivedMessageTimes_;
}

std::vector<int> SimulatedUnit::receivedKeys() const {
    std::lock_guard lock(mutex_);
    return receivedKeys_;
}

int SimulatedUnit::wholeDumpsSent() const {
    std::lock_guard lock(mutex_);
    return wholeDumpsSent_;
}

MonoBitmap SimulatedUnit::lastDumpedScreen() const {
    std::lock_guard lock(mutex_);
    return lastDumpedScreen_;
}

int SimulatedUnit::screenRequestCount() const {
    std::lock_guard lock(mutex_);
    return screenRequests_;
}

}  // namespace tessivane::sim
