// What the poll thread does next. Presses and sequences wait in one queue in
// the order they were made; a key goes out at most once per poll interval, so
// the unit never sees keys faster than it can act on them, and a sequence goes
// out whole, so nothing made meanwhile lands inside it. A screen request wanted after a
// key waits out its delay, and a press that comes meanwhile folds it into the
// burst: only the burst's last key asks for the screen, with the largest
// extra delay any key of the burst wanted. Pure and single-threaded: the
// controller keeps it under its lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/wait_clock.h"
#include "protocol/key_sequence.h"

namespace tessivane {

using TimePoint = WaitClock::TimePoint;

inline constexpr int kPollIntervalMs = 30;
// Enough for any burst a hand or a hot-key repeat can make; past it the
// newest presses (and sequences) are dropped rather than letting memory grow.
inline constexpr std::size_t kMaxQueuedPresses = 256;

// The wait before a screen request: the stored delay is a signed number the
// user types, so the sum stays between zero and the largest int.
int screenRequestWaitMs(int extraDelayMs, std::int32_t screenRequestDelayMs);

struct PollWork {
    enum class Kind {
        Idle,
        SendKey,
        RunSequence,
        SendScreenRequest,
        PollHotKeys,
        ScreenUnanswered,  // a screen request's answer is overdue
    };
    Kind kind = Kind::Idle;
    int key = -1;                          // SendKey
    Sequence sequence;                     // RunSequence
    std::function<void()> sequenceEnded;   // RunSequence: called after its last step
    TimePoint wakeAt = WaitClock::kNever;  // Idle: when there is work again
};

class PollSchedule {
  public:
    // False when the queue is full: the press is dropped.
    bool queuePress(int key);
    // The sequence waits its turn behind the presses made before it, like a
    // press. False when the queue is full.
    bool queueSequence(Sequence sequence, std::function<void()> ended);
    void noteHotKeyEvent() { hotKeyEvent_ = true; }

    // A key that went out at `now` leaves the next one waiting a poll
    // interval, and restarts the wait of a planned screen request; `wantsScreen`
    // adds its own request, with its extra delay, to the plan.
    void keySent(TimePoint now, bool wantsScreen, int extraDelayMs,
                 std::int32_t screenRequestDelayMs);
    // A sequence ended at `now`: the next key waits a poll interval after it.
    void sequenceRan(TimePoint now);
    // A screen request asked for outside a key (a double click, a short reply).
    void wantScreen(TimePoint now, int extraDelayMs, std::int32_t screenRequestDelayMs);

    // The unit's answer to a screen request is awaited until `dueAt`; bytes of
    // an answer coming in move the time on (the unit is answering, slowly), a
    // whole dump ends the wait.
    void expectAnswerBy(TimePoint dueAt) { answerDueAt_ = dueAt; }
    void answerProgressing(TimePoint dueAt);
    void answerReceived() { answerDueAt_.reset(); }

    // A look at the unit: a screen request of the program's own, to follow
    // what the unit shows (its own panel, an answer that never came). It goes
    // at `at` or later, only when no press waits, no request is planned and
    // no answer is awaited: a press always goes first, and the link carries
    // one request at a time. A new plan replaces the old one.
    void planLook(TimePoint at) { lookAt_ = at; }
    void dropLook() { lookAt_.reset(); }

    // Takes the next piece of work that is due at `now`, or says when to look again.
    PollWork next(TimePoint now);

    // The keys of the presses waiting, oldest first; a sequence shows as its steps' keys.
    std::vector<int> queuedPresses() const;
    // Nothing queued or planned. An awaited answer and a planned look do not
    // count: they are watches on the unit, not work of the poll thread's own.
    bool isIdle() const;

  private:
    void addToPlannedScreen(int extraDelayMs);
    void planScreenFrom(TimePoint now, std::int32_t screenRequestDelayMs);

    struct Queued {
        int key = -1;  // -1: the entry is a sequence
        Sequence sequence;
        std::function<void()> ended;
    };
    std::deque<Queued> queue_;
    TimePoint nextKeyAt_{};
    bool screenWanted_ = false;
    int screenExtraDelayMs_ = 0;
    TimePoint screenDueAt_{};
    bool hotKeyEvent_ = false;
    std::optional<TimePoint> answerDueAt_;
    std::optional<TimePoint> lookAt_;
};

}  // namespace tessivane
