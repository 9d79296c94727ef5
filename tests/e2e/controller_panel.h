// The window's panel wired to a test's controller as the program wires it:
// its presses, its LCD double click and its switch reach the controller held
// in `controller`, once there is one. The panel is built first because the
// controller reports to its targets; it must outlive the controller.
#pragma once

#include <memory>

#include "controller/tessivane_controller.h"
#include "gui/panel.h"

namespace tessivane::testing {

inline std::unique_ptr<Panel> makePanelFor(const std::unique_ptr<TessivaneController>& controller) {
    PanelActions actions;
    actions.press = [&controller](int key) {
        if (controller) {
            controller->press(key);
        }
    };
    actions.requestScreen = [&controller] {
        if (controller) {
            controller->scheduleScreenRequest(0);
        }
    };
    actions.screenSwitched = [&controller] {
        if (controller) {
            controller->screenUpdateSwitched();
        }
    };
    return std::make_unique<Panel>(std::move(actions));
}

}  // namespace tessivane::testing
