// Where the remote's panel is on the screen: the bottom of its window's
// client area, under the menu bar, kGuiWidth x kGuiHeight at scale 1.
#pragma once

#include <string>

#include "bench/tool_failure.h"
#include "bench/x_screen.h"
#include "gui/panel_layout.h"
#include "platform/plug/geometry.h"

namespace tessivane::bench {

// Throws ToolFailure when the window is not a panel's width at scale 1.
inline ScreenArea panelArea(const ScreenArea& window) {
    if (window.width != kGuiWidth || window.height < kGuiHeight) {
        throw ToolFailure("the remote's window is " + std::to_string(window.width) + "x" +
                          std::to_string(window.height) + "; a panel at scale 1 needs " +
                          std::to_string(kGuiWidth) + "x" + std::to_string(kGuiHeight));
    }
    return {window.x, window.y + window.height - kGuiHeight, kGuiWidth, kGuiHeight};
}

// `rect`, in panel pixels, on the screen.
inline ScreenArea onScreen(const ScreenArea& panel, const IRect& rect) {
    return {panel.x + rect.left, panel.y + rect.top, rect.right - rect.left,
            rect.bottom - rect.top};
}

}  // namespace tessivane::bench
