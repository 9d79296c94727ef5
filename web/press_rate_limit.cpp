#include "web/press_rate_limit.h"

#include <algorithm>

namespace tessivane {

// The bucket is counted in time rather than presses, so it fills smoothly in
// whole nanoseconds with no rounding of fractions of a press.
PressRateLimit::PressRateLimit(int burst, int perSecond, Clock::time_point start)
    : cost_(perSecond > 0 ? std::chrono::nanoseconds(std::chrono::seconds(1)) / perSecond
                          : std::chrono::nanoseconds::zero()),
      capacity_(burst > 0 && perSecond > 0 ? cost_ * burst : std::chrono::nanoseconds::zero()),
      credit_(capacity_),
      last_(start) {}

bool PressRateLimit::allow(Clock::time_point now) {
    if (capacity_ <= std::chrono::nanoseconds::zero()) {
        return false;
    }
    // A clock that steps back refills nothing.
    if (now > last_) {
        credit_ = std::min(capacity_, credit_ + (now - last_));
        last_ = now;
    }
    if (credit_ < cost_) {
        return false;
    }
    credit_ -= cost_;
    return true;
}

}  // namespace tessivane
