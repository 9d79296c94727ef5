// Time and waiting for the controller's threads, behind an interface so that
// tests of the timing rules run on a clock they move themselves. Every wait
// is on a condition variable, so whatever the thread waits for (a press,
// shutdown) can end it early.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tessivane {

class WaitClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // A deadline that never comes: wait until notified.
    static constexpr TimePoint kNever = TimePoint::max();

    virtual ~WaitClock() = default;
    virtual TimePoint now() const = 0;
    // Waits on `wake`, `lock` held on entry and on return, until notified or
    // until `deadline`. May return early; callers check what they wait for.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint deadline) = 0;
};

class SteadyWaitClock : public WaitClock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override {
        if (deadline == kNever) {
            wake.wait(lock);
        } else {
            wake.wait_until(lock, deadline);
        }
    }
};

}  // namespace tessivane
