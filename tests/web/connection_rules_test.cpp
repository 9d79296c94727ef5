// The bounds every browser is held to: places among the connections, and the
// pace of its presses, on a clock the test steps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "web/connection_admission.h"
#include "web/press_rate_limit.h"

namespace tessivane::testing {
namespace {

using namespace std::chrono_literals;

// The first argument bounds the places in all, the second those of one address. Two addresses with
// four each fill all eight, so the third is refused by the total although it holds nothing itself.
TEST(ConnectionAdmission, HoldsEachAddressAndAllTogetherToTheirBounds) {
    ConnectionAdmission admission(8, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(admission.admit("127.0.0.1")) << i;
    }
    // Only four of the eight places are taken here, so it can only be the bound per address that
    // refuses.
    EXPECT_FALSE(admission.admit("127.0.0.1")) << "a fifth from one address";
    EXPECT_EQ(admission.openFrom("127.0.0.1"), 4u) << "a refusal takes nothing";
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(admission.admit("127.0.0.2")) << i;
    }
    EXPECT_EQ(admission.open(), 8u);
    EXPECT_FALSE(admission.admit("127.0.0.3")) << "a ninth in all, from a new address";
    EXPECT_EQ(admission.openFrom("127.0.0.3"), 0u);
}

// With three places in all and two per address, a, a and b fill everything. After one release of
// a, c takes the third place, so a is refused by the total though it holds only one. Once b
// leaves, a gets its second place, and the last try meets both bounds.
TEST(ConnectionAdmission, AReleasedPlaceCanBeTakenAgain) {
    ConnectionAdmission admission(3, 2);
    ASSERT_TRUE(admission.admit("a"));
    ASSERT_TRUE(admission.admit("a"));
    ASSERT_TRUE(admission.admit("b"));
    EXPECT_FALSE(admission.admit("c"));
    admission.release("a");
    EXPECT_EQ(admission.open(), 2u);
    EXPECT_TRUE(admission.admit("c")) << "the place a gave back";
    EXPECT_FALSE(admission.admit("a"));
    admission.release("b");
    EXPECT_TRUE(admission.admit("a")) << "a has one left and room in all";
    EXPECT_FALSE(admission.admit("a"));
}

// If the release of "b" lowered the total, "a" would no longer be counted and "b" would get in
// past a bound of one.
TEST(ConnectionAdmission, ReleasingWhatWasNeverTakenChangesNothing) {
    ConnectionAdmission admission(1, 1);
    admission.release("a");
    ASSERT_TRUE(admission.admit("a"));
    admission.release("b");
    EXPECT_EQ(admission.open(), 1u);
    EXPECT_FALSE(admission.admit("b"));
}

class PressRate : public ::testing::Test {
  protected:
    // The time is handed to each call, so no test sleeps. Each test gets its own fixture and so
    // starts again at 1000 s.
    PressRateLimit::Clock::time_point now{std::chrono::seconds(1000)};

    // Every press carries the same time, so nothing refills during the loop and the result is what
    // the bucket held, up to `presses`.
    int allowedOf(PressRateLimit& limit, int presses) {
        int allowed = 0;
        for (int i = 0; i < presses; ++i) {
            allowed += limit.allow(now) ? 1 : 0;
        }
        return allowed;
    }
};

TEST_F(PressRate, ABurstPassesAndWhatFollowsAtOnceIsDropped) {
    PressRateLimit limit(20, 20, now);
    EXPECT_EQ(allowedOf(limit, 25), 20);
}

// The limit takes its burst first, then its rate per second, then its starting time.
TEST_F(PressRate, TheBucketRefillsAtTheRate) {
    PressRateLimit limit(20, 20, now);
    ASSERT_EQ(allowedOf(limit, 20), 20);
    now += 49ms;
    EXPECT_FALSE(limit.allow(now)) << "not yet a whole press's worth";
    // The refused press at 49 ms must leave the 0.98 gathered so far in place: the last
    // millisecond adds 0.02 and makes one whole press.
    now += 1ms;
    EXPECT_TRUE(limit.allow(now)) << "50 ms is one press at 20 a second";
    EXPECT_FALSE(limit.allow(now));
    // Half a second at 20 a second is 10 presses, well below the burst of 20, so the rate alone
    // decides the count.
    now += 500ms;
    EXPECT_EQ(allowedOf(limit, 20), 10);
}

TEST_F(PressRate, ASteadyTapperAtTheRateLosesNothing) {
    PressRateLimit limit(20, 20, now);
    int allowed = 0;
    for (int i = 0; i < 200; ++i) {
        now += 50ms;
        allowed += limit.allow(now) ? 1 : 0;
    }
    EXPECT_EQ(allowed, 200);
}

TEST_F(PressRate, ALongPauseRefillsNoMoreThanTheBurst) {
    PressRateLimit limit(5, 20, now);
    ASSERT_EQ(allowedOf(limit, 5), 5);
    // An hour at 20 a second would be worth 72000 presses; the burst caps it at 5.
    now += 1h;
    EXPECT_EQ(allowedOf(limit, 10), 5);
}

TEST_F(PressRate, AClockSteppingBackRefillsNothing) {
    PressRateLimit limit(2, 20, now);
    ASSERT_EQ(allowedOf(limit, 2), 2);
    now -= 10s;
    EXPECT_FALSE(limit.allow(now));
    // This lands 50 ms past the moment the bucket was emptied, which is worth one press.
    now += 10s + 50ms;
    EXPECT_TRUE(limit.allow(now));
}

TEST_F(PressRate, NoBurstOrNoRateLetsNothingBy) {
    PressRateLimit noBurst(0, 20, now);
    PressRateLimit noRate(20, 0, now);
    PressRateLimit negative(-1, -5, now);
    // Ten seconds would be worth 200 presses at 20 a second, so a zero burst has to hold against
    // refilling too.
    now += 10s;
    EXPECT_EQ(allowedOf(noBurst, 3), 0);
    EXPECT_EQ(allowedOf(noRate, 3), 0);
    EXPECT_EQ(allowedOf(negative, 3), 0);
}

}  // namespace
}  // namespace tessivane::testing
