#include "app/cli/interruptible_sleeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace tessivane::cli {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A worker may sit in a screen request delay as long as settings.ini says;
// once the command is over, that wait and every later one must end at once.
// The bounds are generous: a minute-long wait either ends or it does not.
TEST(InterruptibleSleeper, InterruptEndsTheWaitInProgressAndShortensLaterOnes) {
    InterruptibleSleeper sleeper;
    const auto start = Clock::now();
    sleeper.sleepMs(30);
    EXPECT_GE(Clock::now() - start, 30ms) << "before an interrupt a wait is real";

    auto waiting = std::async(std::launch::async, [&] {
        sleeper.sleepMs(60'000);
        return Clock::now();
    });
    std::this_thread::sleep_for(50ms);
    const auto interrupted = Clock::now();
    sleeper.interrupt();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_LT(waiting.get() - interrupted, 10s);

    const auto later = Clock::now();
    sleeper.sleepMs(60'000);
    EXPECT_LT(Clock::now() - later, 10s);
}

}  // namespace
}  // namespace tessivane::cli
