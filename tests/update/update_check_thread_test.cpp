// The check on its own thread: its answer arrives through the callback, and
// a stopped check ends at once with nothing to show.
#include "update/update_check_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tests/support/loopback_http_server.h"

namespace tessivane {
namespace {

using testing::LoopbackHttpServer;

class Outcome {
  public:
    void set(std::optional<std::string> text) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = std::move(text);
        ++calls_;
        changed_.notify_all();
    }
    std::optional<std::string> wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return calls_ > 0; });
        return text_;
    }
    int calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> text_;
    int calls_ = 0;
};

TEST(UpdateCheckThreadTest, AnswerArrivesThroughTheCallback) {
    LoopbackHttpServer server(LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\nV: new"));
    Outcome outcome;
    UpdateCheckThread check(server.host(), {}, [&](auto text) { outcome.set(std::move(text)); });
    EXPECT_EQ(outcome.wait(), "new");
}

// The time limit is far off: only the stop ends this check.
TEST(UpdateCheckThreadTest, StoppedCheckEndsOnceWithNothingToShow) {
    LoopbackHttpServer server(LoopbackHttpServer::holds());
    Outcome outcome;
    {
        FetchOptions options;
        options.timeLimit = std::chrono::minutes(10);
        UpdateCheckThread check(server.host(), options,
                                [&](auto text) { outcome.set(std::move(text)); });
        ASSERT_TRUE(server.waitForRequests());
    }
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_EQ(outcome.wait(), std::nullopt);
}

}  // namespace
}  // namespace tessivane
