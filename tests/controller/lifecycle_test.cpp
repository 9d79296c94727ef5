#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "controller/serial_link.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

class Lifecycle : public ControllerFixture {
  protected:
    std::unique_ptr<TessivaneController> startController() {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, steadyClock, messageBox};
        deps.targets = panel.targets();
        deps.linkMode = LinkMode::Serial;
        deps.deviceWatch = &deviceWatch;
        auto controller = std::make_unique<TessivaneController>(std::move(deps));
        panel.attach(*controller);
        return controller;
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

// The switch goes off while the worker waits for input, and a dump arrives
// before the worker runs again: the wait reports the bytes, which win over
// the switch's wake, and still nothing is read.
TEST_F(Lifecycle, ASwitchTurnedOffDuringTheWaitForInputIsHeededWhenBytesEndIt) {
    class SwitchedOffDuringTheWait : public FakeSerialPort {
      public:
        using FakeSerialPort::FakeSerialPort;
        InputWait waitForInput(std::chrono::milliseconds limit) override {
            if (!waited.exchange(true)) {
                duringFirstWait();
            }
            const InputWait result = FakeSerialPort::waitForInput(limit);
            firstWaitEnded.store(true);
            return result;
        }
        std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override {
            readWhileOff.store(readWhileOff.load() || !isOn());
            return FakeSerialPort::read(buffer, size);
        }
        std::function<void()> duringFirstWait;
        std::function<bool()> isOn;
        std::atomic<bool> waited{false};
        std::atomic<bool> firstWaitEnded{false};
        std::atomic<bool> readWhileOff{false};
    };
    SwitchedOffDuringTheWait line(log);
    std::promise<void> attached;
    line.duringFirstWait = [&, switchKnowsController = attached.get_future().share()] {
        switchKnowsController.wait();
        panel.checkbox->set(false);
        line.queueIncoming(buildScreenDump(
            MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)}));
    };
    line.isOn = [&] { return panel.checkbox->isScreenUpdateOn(); };
    line.setOpenState(true);
    ControllerDeps deps{line, settings, steadyClock, messageBox};
    deps.targets = panel.targets();
    deps.linkMode = LinkMode::Serial;
    auto controller = std::make_unique<TessivaneController>(std::move(deps));
    panel.attach(*controller);
    attached.set_value();
    ASSERT_TRUE(eventually([&] { return line.firstWaitEnded.load(); }));
    controller.reset();  // the worker has done whatever it did with that wait
    EXPECT_FALSE(line.readWhileOff.load());
    EXPECT_TRUE(panel.display->installs().empty());
    line.setOpenState(true);  // closed by the controller as it went
    EXPECT_EQ(line.available(), kDumpLength);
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
    EXPECT_EQ(messageBox.texts(),
              std::vector<std::string>{std::string(kProblemCommunicating) + "\npts/3 is not open"});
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

// The worker is idle, waiting for input; an open asked for on another thread
// reaches it there, and the asking thread returns while the open is still
// held up inside the port. The failure reaches the user once.
TEST_F(Lifecycle, AnOpenFromAnotherThreadReachesTheIdleWorkerAndNeverHoldsTheAskerUp) {
    auto controller = startController();
    ASSERT_TRUE(eventually([&] { return port.inputWaitCount() >= 1; }));
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> openEntered{false};
    port.openSucceeds = false;
    port.beforeOpen = [&] {
        openEntered.store(true);
        // Only a safety net: the test releases it long before.
        released.wait_for(std::chrono::seconds(30));
    };
    SerialLineSettings line;
    line.port = "ttyUSB1";
    std::thread asker([&] { controller->openSerialLink(line); });
    asker.join();
    ASSERT_TRUE(eventually([&] { return openEntered.load(); }));
    EXPECT_TRUE(messageBox.texts().empty());  // the open has not ended yet
    release.set_value();
    ASSERT_TRUE(eventually([&] { return !messageBox.texts().empty(); }));
    controller.reset();
    EXPECT_EQ(messageBox.texts(), std::vector<std::string>{std::string(kFailedToOpenSerialPort) +
                                                           "\ncannot open ttyUSB1: no such port"});
    EXPECT_FALSE(port.isOpen());
    port.beforeOpen = {};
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

}  // namespace
}  // namespace tessivane::testing
