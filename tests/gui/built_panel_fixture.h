// The whole panel built by buildPanel on a real controller (no worker
// threads), which records every parameter change that reaches it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "controller/tessivane_controller.h"
#include "gui/build_panel.h"
#include "tests/support/fakes.h"

namespace tessivane::testing {

using Reports = std::vector<std::pair<int, double>>;

class RecordingController : public TessivaneController {
  public:
    using TessivaneController::TessivaneController;

    void parameterChanged(int index) override {
        reports.emplace_back(index, parameter(index));
        TessivaneController::parameterChanged(index);
    }
    // Only the GUI thread reports here: the tests start no worker threads.
    Reports reports;
};

class BuiltPanelBase {
  protected:
    explicit BuiltPanelBase(PanelBuilder builder = buildPanel) {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.buildPanel = std::move(builder);
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = false;
        controller = std::make_unique<RecordingController>(std::move(deps));
        gui = controller->graphics();
    }

    void click(int x, int y, MouseButton button = MouseButton::Left) {
        gui->onMouseDown(x, y, button);
        gui->onMouseUp(x, y);
    }
    void doubleClick(int x, int y) {
        click(x, y);
        gui->onMouseDoubleClick(x, y);
        gui->onMouseUp(x, y);
    }
    void frameTicks(int count) {
        for (int tick = 0; tick < count; ++tick) {
            gui->onFrameTick();
        }
    }
    // The presses queued on the controller, oldest first.
    std::vector<int> pendingKeys() const { return controller->queuedPresses(); }

    EventLog log;
    FakeSerialPort port{log};
    ManualClock clock{log};
    RecordingMessageBox messageBox{log};
    AppSettings settings;
    std::unique_ptr<RecordingController> controller;
    IGraphics* gui = nullptr;
};

class BuiltPanel : public BuiltPanelBase, public ::testing::Test {};

}  // namespace tessivane::testing
