// Key messages from one browser, held to what a person can press: a bucket
// that holds `burst` presses and fills at `perSecond`; a press finding it
// empty is dropped. The clock is the caller's, so tests step time by hand.
#pragma once

#include <chrono>

namespace tessivane {

class PressRateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    // A full bucket at `start`. A burst or rate of 0 or less lets nothing by.
    PressRateLimit(int burst, int perSecond, Clock::time_point start);

    // Takes one press from the bucket; false (and nothing taken) when empty.
    bool allow(Clock::time_point now);

  private:
    std::chrono::nanoseconds cost_;      // the time the bucket takes to refill one press
    std::chrono::nanoseconds capacity_;  // burst presses' worth
    std::chrono::nanoseconds credit_;
    Clock::time_point last_;
};

}  // namespace tessivane
