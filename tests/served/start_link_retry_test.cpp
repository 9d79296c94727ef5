// The retry of a port that did not open at start, on a fake device folder.
#include <gtest/gtest.h>

#include <atomic>

#include "served/start_link_retry.h"
#include "tests/support/fakes.h"
#include "tests/support/wait_for.h"

namespace tessivane::served {
namespace {

using testing::waitFor;

class StartLinkRetryTest : public ::testing::Test {
  protected:
    testing::EventLog log_;
    testing::FakeSerialPort port_{log_};
    testing::FakeDeviceWatch watch_;
    std::atomic<int> opensAsked_{0};
};

TEST_F(StartLinkRetryTest, EachChangeAsksForAnOpenUntilThePortIsOpen) {
    StartLinkRetry retry(port_, watch_, "/dev/ttyUSB0", [this] { ++opensAsked_; });
    ASSERT_TRUE(waitFor([&] { return watch_.waits() == 1; }));
    EXPECT_EQ(opensAsked_.load(), 0) << "the start's own open has just failed";
    watch_.deviceChanged();
    ASSERT_TRUE(waitFor([&] { return watch_.waits() == 2; }));
    EXPECT_EQ(opensAsked_.load(), 1);
    watch_.deviceChanged();
    ASSERT_TRUE(waitFor([&] { return watch_.waits() == 3; }));
    EXPECT_EQ(opensAsked_.load(), 2);

    port_.setOpenState(true);
    watch_.deviceChanged();
    ASSERT_TRUE(waitFor([&] { return retry.done(); }));
    EXPECT_EQ(opensAsked_.load(), 2) << "an open port is not opened again";
    EXPECT_EQ(watch_.waits(), 3) << "the retry ends with the port open";
    EXPECT_EQ(watch_.paths().front(), "/dev/ttyUSB0");
}

// The fake's wait has no time limit: only the end's wake can end it, and a
// wake is no reason to try the port.
TEST_F(StartLinkRetryTest, TheEndWakesTheWaitAndAsksNothing) {
    {
        StartLinkRetry retry(port_, watch_, "/dev/ttyUSB0", [this] { ++opensAsked_; });
        ASSERT_TRUE(waitFor([&] { return watch_.waits() == 1; }));
    }
    EXPECT_EQ(opensAsked_.load(), 0);
    EXPECT_EQ(watch_.waits(), 1);
}

}  // namespace
}  // namespace tessivane::served
