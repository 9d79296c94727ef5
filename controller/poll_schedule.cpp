#include "controller/poll_schedule.h"

#include <algorithm>
#include <limits>

namespace tessivane {

int screenRequestWaitMs(int extraDelayMs, std::int32_t screenRequestDelayMs) {
    const std::int64_t sum = std::int64_t{extraDelayMs} + screenRequestDelayMs;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

bool PollSchedule::queuePress(int paramIndex) {
    if (presses_.size() >= kMaxQueuedPresses) {
        return false;
    }
    presses_.push_back(paramIndex);
    return true;
}

void PollSchedule::queueHighlightClear(int paramIndex, TimePoint at) {
    highlightClears_.push_back({paramIndex, at});
}

void PollSchedule::keySent(TimePoint now, bool wantsScreen, int extraDelayMs,
                           std::int32_t screenRequestDelayMs) {
    nextKeyAt_ = now + std::chrono::milliseconds(kPollIntervalMs);
    if (wantsScreen) {
        screenExtraDelayMs_ =
            screenWanted_ ? std::max(screenExtraDelayMs_, extraDelayMs) : extraDelayMs;
        screenWanted_ = true;
    }
    if (screenWanted_) {
        planScreenFrom(now, screenRequestDelayMs);
    }
}

void PollSchedule::wantScreen(TimePoint now, int extraDelayMs, std::int32_t screenRequestDelayMs) {
    screenExtraDelayMs_ =
        screenWanted_ ? std::max(screenExtraDelayMs_, extraDelayMs) : extraDelayMs;
    screenWanted_ = true;
    planScreenFrom(now, screenRequestDelayMs);
}

void PollSchedule::planScreenFrom(TimePoint now, std::int32_t screenRequestDelayMs) {
    screenDueAt_ = now + std::chrono::milliseconds(
                             screenRequestWaitMs(screenExtraDelayMs_, screenRequestDelayMs));
}

void PollSchedule::answerProgressing(TimePoint dueAt) {
    if (answerDueAt_) {
        answerDueAt_ = dueAt;
    }
}

PollWork PollSchedule::next(TimePoint now) {
    using Kind = PollWork::Kind;
    if (hotKeyEvent_) {
        hotKeyEvent_ = false;
        return {Kind::PollHotKeys};
    }
    PollWork idle;
    const auto earliestClear = std::min_element(
        highlightClears_.begin(), highlightClears_.end(),
        [](const HighlightClear& a, const HighlightClear& b) { return a.at < b.at; });
    if (earliestClear != highlightClears_.end()) {
        if (earliestClear->at <= now) {
            const int paramIndex = earliestClear->paramIndex;
            highlightClears_.erase(earliestClear);
            return {Kind::ClearHighlight, paramIndex};
        }
        idle.wakeAt = earliestClear->at;
    }
    if (!presses_.empty()) {
        if (nextKeyAt_ <= now) {
            const int paramIndex = presses_.front();
            presses_.pop_front();
            return {Kind::SendKey, paramIndex};
        }
        idle.wakeAt = std::min(idle.wakeAt, nextKeyAt_);
    } else if (screenWanted_) {
        if (screenDueAt_ <= now) {
            screenWanted_ = false;
            screenExtraDelayMs_ = 0;
            return {Kind::SendScreenRequest};
        }
        idle.wakeAt = std::min(idle.wakeAt, screenDueAt_);
    }
    if (answerDueAt_) {
        if (*answerDueAt_ <= now) {
            answerDueAt_.reset();
            return {Kind::ScreenUnanswered};
        }
        idle.wakeAt = std::min(idle.wakeAt, *answerDueAt_);
    }
    return idle;
}

bool PollSchedule::isIdle() const {
    return presses_.empty() && !screenWanted_ && !hotKeyEvent_ && highlightClears_.empty();
}

}  // namespace tessivane
