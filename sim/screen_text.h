// Finds where a text is drawn in the simulated unit's font on a one-bit screen,
// dark on light or light on dark, so a test can ask what a screen (or its
// mirrored copy) shows without knowing the layout.
#pragma once

#include <optional>
#include <string_view>

#include "protocol/screen_dump.h"

namespace tessivane::sim {

struct TextPlace {
    int x;
    int y;
};

// The top-left corner of the first place (row by row, from row `fromY` on)
// where `text` appears with a clean background between its glyphs.
std::optional<TextPlace> findText(const MonoBitmap& screen, std::string_view text, int fromY = 0);

inline bool showsText(const MonoBitmap& screen, std::string_view text) {
    return findText(screen, text).has_value();
}

}  // namespace tessivane::sim
