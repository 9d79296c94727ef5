#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

class Lifecycle : public ControllerFixture {
  protected:
    std::unique_ptr<TessivaneController> startController() {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, steadyClock, messageBox};
        deps.buildPanel = panel.builder();
        deps.linkMode = LinkMode::Serial;
        deps.deviceWatch = &deviceWatch;
        return std::make_unique<TessivaneController>(std::move(deps));
    }

    static bool eventually(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static bool holds(const Bytes& written, const Bytes& part) {
        return std::search(written.begin(), written.end(), part.begin(), part.end()) !=
               written.end();
    }
    static Bytes keyBytes(int paramIndex) {
        const KeyMessage message = buildKeyMessage(kKeyTable[paramIndex].word);
        return {message.begin(), message.end()};
    }

    SteadyWaitClock steadyClock;
    FakeDeviceWatch deviceWatch;
};

// Shutdown never sits out a wait: not the longest screen request delay a
// user can type, nor the serial worker's wait for input.
TEST_F(Lifecycle, DestructionEndsTheWaitInProgressAndSendsNothingMore) {
    settings.screenRequestDelay = 2147483647;
    auto controller = startController();
    press(*controller, 12);  // Levels: a refresh follows whatever the groups say
    ASSERT_TRUE(eventually([&] { return !port.written().empty(); }));
    const auto before = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(log.events(), (Events{keyWrite(12), "flush", "close"}));
}

TEST_F(Lifecycle, WorkerSleepsWhileTheSwitchIsOffAndReadsWhenItComesOn) {
    auto controller = startController();
    panel.checkbox->set(false);
    port.queueIncoming(
        buildScreenDump(MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(panel.display->installs().empty());
    const int waitsWhileOff = port.inputWaitCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(port.inputWaitCount(), waitsWhileOff);  // asleep, not polling
    panel.checkbox->set(true);
    EXPECT_TRUE(eventually([&] { return panel.display->installs().size() == 1; }));
}

// A device that hangs up (an adapter pulled) is closed, the mirror says so,
// and the worker sleeps until the device's folder changes: no polling, no
// box, no key sent into the void. Once it opens again, a fresh screen is
// asked for and presses go out as before.
TEST_F(Lifecycle, AVanishedDeviceIsAwaitedQuietlyAndReopened) {
    port.setPort("ttyUSB0");
    auto controller = startController();
    port.openSucceeds = false;
    port.vanish();
    ASSERT_TRUE(eventually([&] { return !port.isOpen() && deviceWatch.waits() == 1; }));
    EXPECT_EQ(panel.display->notes(),
              std::vector<std::string>{"ttyUSB0 disconnected, waiting for it"});
    press(*controller, kProgram);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(port.written().empty());
    EXPECT_EQ(deviceWatch.waits(), 1);  // asleep, not trying again and again

    deviceWatch.deviceChanged();  // something else appeared in /dev
    ASSERT_TRUE(eventually([&] { return deviceWatch.waits() == 2; }));
    EXPECT_FALSE(port.isOpen());

    port.openSucceeds = true;
    deviceWatch.deviceChanged();
    ASSERT_TRUE(eventually([&] { return port.isOpen(); }));
    ASSERT_TRUE(eventually([&] {
        return holds(port.written(), Bytes(kScreenRequest.begin(), kScreenRequest.end()));
    }));
    port.queueIncoming(
        buildScreenDump(MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)}));
    EXPECT_TRUE(eventually([&] { return panel.display->installCount() == 1; }));
    press(*controller, kProgram);
    EXPECT_TRUE(eventually([&] { return holds(port.written(), keyBytes(kProgram)); }));
    EXPECT_TRUE(messageBox.texts().empty());
    for (const std::string& path : deviceWatch.paths()) {
        EXPECT_EQ(path, "/dev/ttyUSB0");
    }
}

// A pseudo-terminal's number goes to the next terminal opened, so a vanished
// one is not waited for: it is closed once, said once, and not polled again,
// and each press then brings one box.
TEST_F(Lifecycle, AVanishedPseudoTerminalIsClosedAndNotHammered) {
    port.setPort("pts/3");
    auto controller = startController();
    port.vanish();
    ASSERT_TRUE(eventually([&] { return !port.isOpen(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the close's own wake
    const int waitsAfterClose = port.inputWaitCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(port.inputWaitCount(), waitsAfterClose);  // asleep, not polling
    EXPECT_EQ(deviceWatch.waits(), 0);
    press(*controller, kProgram);
    ASSERT_TRUE(eventually([&] { return !messageBox.texts().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(messageBox.texts(), std::vector<std::string>{kProblemCommunicating});
}

// The user may settle it first: Preferences reopening the port ends the wait.
TEST_F(Lifecycle, AReopenByTheUserEndsTheWaitForTheDevice) {
    auto controller = startController();
    port.openSucceeds = false;
    port.vanish();
    ASSERT_TRUE(eventually([&] { return deviceWatch.waits() == 1; }));
    port.setOpenState(true);
    deviceWatch.deviceChanged();
    ASSERT_TRUE(eventually([&] { return !controller->isSerialLinkLost(); }));
    press(*controller, kProgram);
    EXPECT_TRUE(eventually([&] { return holds(port.written(), keyBytes(kProgram)); }));
    EXPECT_TRUE(messageBox.texts().empty());
}

TEST_F(Lifecycle, ShutdownEndsTheWaitForAVanishedDevice) {
    auto controller = startController();
    port.openSucceeds = false;
    port.vanish();
    ASSERT_TRUE(eventually([&] { return deviceWatch.waits() == 1; }));
    controller.reset();  // returns: the watch was woken
    EXPECT_TRUE(messageBox.texts().empty());
}

TEST_F(Lifecycle, ThreadsServePressesAndDumps) {
    setAllScreenUpdateGroups(settings, 0);
    auto controller = startController();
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

TEST_F(Lifecycle, HotKeyEventsReportErrorsAndHonourTheHotKeySwitch) {
    int polls = 0;
    port.setOpenState(true);
    ControllerDeps deps{port, settings, clock, messageBox};
    deps.startWorkerThreads = false;
    deps.pollHotKeys = [&polls] {
        ++polls;
        throw std::runtime_error("keyboard went away");
    };
    TessivaneController controller(std::move(deps));
    settings.hotkeysEnabled = 0;
    controller.notifyHotKeyEvent();
    controller.runPollWorkUntilIdle();
    EXPECT_EQ(polls, 0);
    settings.hotkeysEnabled = 1;
    for (int event = 0; event < 2; ++event) {
        controller.notifyHotKeyEvent();
        controller.runPollWorkUntilIdle();
    }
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
