// The controller on the real serial library, cabled through a pseudo-terminal
// to the simulated unit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "controller/link_timing.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "gui/panel.h"
#include "gui/screen_display.h"
#include "platform/serial_port_lib.h"
#include "protocol/key_table.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/e2e/controller_panel.h"
#include "tests/e2e/display_shows_screen.h"
#include "tests/support/fakes.h"
#include "tests/support/settings_helpers.h"
#include "tests/support/wait_for.h"

namespace tessivane::testing {

class LinkFixture : public ::testing::Test {
  protected:
    void startServer(sim::PtyUnitServerOptions options = {}) {
        server = std::make_unique<sim::PtyUnitServer>(unit, options);
        settings.serialPort =
            options.linkPath.empty() ? server->slaveName() : options.linkPath.string();
        settings.screenRequestDelay = 100;
        ASSERT_TRUE(openSerialLink(port, settings, messageBox));
    }

    void startController(bool workerThreads) {
        panel = makePanelFor(controller);
        ControllerDeps deps(port, settings, clock, messageBox);
        deps.targets = panel->targets();
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = workerThreads;
        workerThreads_ = workerThreads;
        controller = std::make_unique<TessivaneController>(std::move(deps));
    }

    void TearDown() override {
        controller.reset();
        panel.reset();
        if (server) {
            server->stop();
        }
    }

    ScreenBitmapDisplay& display() const { return panel->screenDisplay(); }

    bool displayShows(const MonoBitmap& screen) const {
        return displayShowsScreen(display(), screen);
    }

    // Every byte written before it has reached the unit once the unit logs
    // this key. Without worker threads the test thread sends it.
    void sendSentinelAndWait() {
        const std::size_t before = unit.receivedKeys().size();
        controller->press(kSentinelKey);
        if (!workerThreads_) {
            controller->runPollWorkUntilIdle();
        }
        ASSERT_TRUE(waitFor([&] { return unit.receivedKeys().size() > before; }));
    }

    // Without worker threads the test thread does the serial worker's part:
    // it reads while bytes come, and says the line is quiet once none has
    // come for the worker's pause.
    void readUntilLineQuiet() {
        using Clock = std::chrono::steady_clock;
        auto lastBytes = Clock::now();
        while (Clock::now() - lastBytes < kLineQuietPause) {
            if (port.available() > 0) {
                controller->serialWorkerPass();
                lastBytes = Clock::now();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        controller->serialWorkerPass();
    }

    static constexpr int kSentinelKey = kBypass;  // never followed by a request

    sim::SimulatedUnit unit;
    std::unique_ptr<sim::PtyUnitServer> server;
    LibSerialPort port;
    AppSettings settings;
    TimedClock clock;  // real time, noting the waits asked for
    EventLog log;
    RecordingMessageBox messageBox{log};
    std::unique_ptr<Panel> panel;  // built before the controller, gone after it
    std::unique_ptr<TessivaneController> controller;

  private:
    bool workerThreads_ = true;
};

}  // namespace tessivane::testing
