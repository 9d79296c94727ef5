#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

// Long waits block until the test opens the gate; short ones pass at once
// (after yielding, so the worker loops do not spin hot).
class GatedSleeper : public Sleeper {
  public:
    void sleepMs(int milliseconds) override {
        if (milliseconds < 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        waiting_ = false;
    }
    bool waitUntilSomeoneWaits() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool open_ = false;
};

using Events = std::vector<std::string>;

class Lifecycle : public ControllerFixture {};

TEST_F(Lifecycle, DestructionWaitsForARequestDelayAndItsSend) {
    GatedSleeper gated;
    port.setOpenState(true);
    ControllerDeps deps{port, settings, gated, messageBox};
    deps.buildPanel = panel.builder();
    deps.linkMode = LinkMode::Serial;
    auto controller = std::make_unique<TessivaneController>(std::move(deps));

    press(*controller, 12);  // Levels: a refresh follows whatever the groups say
    ASSERT_TRUE(gated.waitUntilSomeoneWaits());
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        controller.reset();
        destroyed = true;
    });
    // The poll thread is held inside its wait: the destructor cannot have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load());
    gated.open();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    const Events events = log.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 4], keyWrite(12));
    EXPECT_EQ(events[events.size() - 3], requestWrite());
    EXPECT_EQ(events[events.size() - 2], "flush");
    EXPECT_EQ(events[events.size() - 1], "close");
}

TEST_F(Lifecycle, ThreadsServePressesAndDumps) {
    RealSleeper real;
    setAllScreenUpdateGroups(settings, 0);
    port.setOpenState(true);
    ControllerDeps deps{port, settings, real, messageBox};
    deps.buildPanel = panel.builder();
    deps.linkMode = LinkMode::Serial;
    auto controller = std::make_unique<TessivaneController>(std::move(deps));
    press(*controller, 24);
    port.queueIncoming(
        buildScreenDump(MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((port.written().empty() || panel.display->installs().empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto installs = panel.display->installs();  // the panel goes with the controller
    controller.reset();
    const KeyMessage one = buildKeyMessage(kKeyTable[24].word);
    EXPECT_EQ(port.written(), Bytes(one.begin(), one.end()));
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].bitmap.at(239, 63), kOpaqueWhite);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Lifecycle, PollPassReportsErrorsAndHonoursTheHotKeySwitch) {
    int polls = 0;
    port.setOpenState(true);
    ControllerDeps deps{port, settings, sleeper, messageBox};
    deps.startWorkerThreads = false;
    deps.pollHotKeys = [&polls] {
        ++polls;
        throw std::runtime_error("keyboard went away");
    };
    TessivaneController controller(std::move(deps));
    settings.hotkeysEnabled = 0;
    controller.pollPass();
    EXPECT_EQ(polls, 0);
    settings.hotkeysEnabled = 1;
    controller.pollPass();
    controller.pollPass();
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(messageBox.texts(),
              (std::vector<std::string>{kSomethingBadHappened, kSomethingBadHappened}));
}

TEST_F(Lifecycle, ProcessWideReferenceFollowsTheController) {
    {
        auto controller = makeController();
        EXPECT_EQ(TessivaneController::instance(), controller.get());
        controller->editorOpened();
        EXPECT_EQ(TessivaneController::instance(), controller.get());
    }
    EXPECT_EQ(TessivaneController::instance(), nullptr);
}

TEST_F(Lifecycle, AudioPassesBothChannelsThrough) {
    auto controller = makeController();
    double in0[3] = {0.1, 0.2, 0.3};
    double in1[3] = {-1.0, 0.0, 1.0};
    double out0[3] = {};
    double out1[3] = {};
    const double* inputs[2] = {in0, in1};
    double* outputs[2] = {out0, out1};
    controller->processAudio(inputs, outputs, 3);
    EXPECT_EQ(out0[2], 0.3);
    EXPECT_EQ(out1[0], -1.0);
}

}  // namespace
}  // namespace tessivane::testing
