// A controller on fakes, with no worker threads, for timing what runs on one
// thread: decoding a dump, drawing the panel. With a panel, the controller
// reports to the panel's targets and the panel's presses go to it, as in the
// program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controller/tessivane_controller.h"
#include "gui/panel.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/support/fakes.h"

namespace tessivane::bench {

// A dump of a busy screen: every byte different from its neighbours.
inline std::vector<std::uint8_t> sampleDump() {
    MonoBitmap screen{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes)};
    for (std::size_t i = 0; i < screen.bytes.size(); ++i) {
        screen.bytes[i] = static_cast<std::uint8_t>(i * 37);
    }
    return buildScreenDump(screen);
}

struct BenchController {
    explicit BenchController(bool withPanel) {
        ControllerDeps deps(port, settings, clock, box);
        deps.startWorkerThreads = false;
        if (withPanel) {
            PanelActions actions;
            actions.press = [this](int key) { controller->press(key); };
            panel = std::make_unique<Panel>(std::move(actions));
            deps.targets = panel->targets();
        }
        controller = std::make_unique<TessivaneController>(std::move(deps));
    }

    testing::EventLog log;
    testing::FakeSerialPort port{log};
    testing::ManualClock clock{log};
    testing::RecordingMessageBox box{log};
    AppSettings settings;
    std::unique_ptr<Panel> panel;  // outlives the controller, which reports to it
    std::unique_ptr<TessivaneController> controller;
};

}  // namespace tessivane::bench
