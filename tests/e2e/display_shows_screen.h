// Whether the mirror holds a given screen, for the tests that drive a unit.
#pragma once

#include <cstdint>

#include "gui/screen_display.h"
#include "protocol/screen_dump.h"

namespace tessivane::testing {

// True when the display holds exactly this screen, pixel for pixel.
inline bool displayShowsScreen(const ScreenBitmapDisplay& display, const MonoBitmap& screen) {
    const auto image = display.currentImage();
    if (!image || image->width != 240 || image->height != 64) {
        return false;
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool white =
                screen.isWhite(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (image->bitmap.at(x, y) != (white ? kOpaqueWhite : kOpaqueBlack)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tessivane::testing
