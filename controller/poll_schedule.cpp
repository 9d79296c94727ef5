/*
 * Holds the poll thread's waiting work and its deadlines as plain state, with the current time
 * passed in by the caller. Each call of next() hands out at most one piece of work, or an idle
 * result whose wakeAt is the earliest deadline that can matter. Taking a key or sequence does not
 * start the pause after it: the caller must report back through keySent or sequenceRan, or the
 * next entry counts as due at once.
 */
#include "controller/poll_schedule.h"

#include <algorithm>
#include <limits>

namespace tessivane {

int screenRequestWaitMs(int extraDelayMs, std::int32_t screenRequestDelayMs) {
    // Summed in 64 bits so that two large ints cannot overflow before the clamp; 500 with a stored
    // delay of -700 gives -200, which becomes 0.
    const std::int64_t sum = std::int64_t{extraDelayMs} + screenRequestDelayMs;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

bool PollSchedule::queuePress(int key) {
    if (queue_.size() >= kMaxQueuedPresses) {
        return false;
    }
    queue_.push_back({key, {}, {}});
    return true;
}

bool PollSchedule::queueSequence(Sequence sequence, std::function<void()> ended) {
    // A sequence takes one place in the queue, however many steps it has.
    if (queue_.size() >= kMaxQueuedPresses) {
        return false;
    }
    queue_.push_back({-1, std::move(sequence), std::move(ended)});
    return true;
}

std::vector<int> PollSchedule::queuedPresses() const {
    std::vector<int> keys;
    for (const Queued& entry : queue_) {
        if (entry.key >= 0) {
            keys.push_back(entry.key);
            continue;
        }
        for (const SequenceStep& step : entry.sequence) {
            if (step.kind == SequenceStep::Kind::Key) {
                keys.push_back(step.value);
            }
        }
    }
    return keys;
}

void PollSchedule::sequenceRan(TimePoint now) {
    nextKeyAt_ = now + std::chrono::milliseconds(kPollIntervalMs);
}

void PollSchedule::keySent(TimePoint now, bool wantsScreen, int extraDelayMs,
                           std::int32_t screenRequestDelayMs) {
    nextKeyAt_ = now + std::chrono::milliseconds(kPollIntervalMs);
    if (wantsScreen) {
        // With a request already planned the larger extra delay stays: 500 then 0 keeps 500, so a
        // stored delay of 100 puts the request 600 ms after the later key.
        screenExtraDelayMs_ =
            screenWanted_ ? std::max(screenExtraDelayMs_, extraDelayMs) : extraDelayMs;
        screenWanted_ = true;
    }
    // Runs even for a key that wants no screen, since that key too must push a planned request
    // back.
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
    // Bytes that come when no answer is awaited must not start a wait.
    if (answerDueAt_) {
        answerDueAt_ = dueAt;
    }
}

PollWork PollSchedule::next(TimePoint now) {
    using Kind = PollWork::Kind;
    if (hotKeyEvent_) {
        // One flag stands for any number of events, so those noted before this call give a single
        // poll.
        hotKeyEvent_ = false;
        PollWork work;
        work.kind = Kind::PollHotKeys;
        return work;
    }
    PollWork idle;
    // While anything is queued, the branches below are skipped, so even an overdue screen request
    // waits.
    if (!queue_.empty()) {
        if (nextKeyAt_ <= now) {
            Queued entry = std::move(queue_.front());
            queue_.pop_front();
            PollWork work;
            if (entry.key >= 0) {
                work.kind = Kind::SendKey;
                work.key = entry.key;
            } else {
                work.kind = Kind::RunSequence;
                work.sequence = std::move(entry.sequence);
                work.sequenceEnded = std::move(entry.ended);
            }
            return work;
        }
        idle.wakeAt = std::min(idle.wakeAt, nextKeyAt_);
    } else if (screenWanted_) {
        if (screenDueAt_ <= now) {
            screenWanted_ = false;
            screenExtraDelayMs_ = 0;
            PollWork work;
            work.kind = Kind::SendScreenRequest;
            return work;
        }
        idle.wakeAt = std::min(idle.wakeAt, screenDueAt_);
    } else if (lookAt_ && !answerDueAt_) {
        if (*lookAt_ <= now) {
            lookAt_.reset();
            PollWork work;
            work.kind = Kind::SendScreenRequest;
            return work;
        }
        idle.wakeAt = std::min(idle.wakeAt, *lookAt_);
    }
    // Outside the chain above, so an overdue answer is reported even while keys wait out their
    // interval. The reset makes it reported once.
    if (answerDueAt_) {
        if (*answerDueAt_ <= now) {
            answerDueAt_.reset();
            PollWork work;
            work.kind = Kind::ScreenUnanswered;
            return work;
        }
        idle.wakeAt = std::min(idle.wakeAt, *answerDueAt_);
    }
    return idle;
}

// Work already taken by next() no longer counts, even if the caller is still carrying it out.
bool PollSchedule::isIdle() const {
    return queue_.empty() && !screenWanted_ && !hotKeyEvent_;
}

}  // namespace tessivane
