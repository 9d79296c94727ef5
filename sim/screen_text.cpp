/*
 * Finds text by drawing it once on a stamp and sliding that over the screen, comparing each pixel
 * in both polarities.
 */
#include "sim/screen_text.h"

#include "sim/bitmap_font.h"
#include "sim/lcd_canvas.h"

namespace tessivane::sim {

namespace {
bool matchesAt(const MonoBitmap& screen, const MonoBitmap& stamp, int width, int x, int y,
               bool inverted) {
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < width; ++column) {
            // The inequality works as an exclusive or: when inverted is set, the stamp's white
            // must be dark on the screen.
            const bool wanted = stamp.isWhite(column, row) != inverted;
            if (screen.isWhite(x + column, y + row) != wanted) {
                return false;
            }
        }
    }
    return true;
}
}  // namespace

std::optional<TextPlace> findText(const MonoBitmap& screen, std::string_view text, int fromY) {
    MonoBitmap stamp = blankLcd(true);
    drawText(stamp, 0, 0, text, false);
    const int width = textWidth(text);
    for (int y = fromY; y + kGlyphHeight <= static_cast<int>(screen.height); ++y) {
        // A text wider than the screen never enters this loop, so it is reported as not found.
        for (int x = 0; x + width <= static_cast<int>(screen.width); ++x) {
            if (matchesAt(screen, stamp, width, x, y, false) ||
                matchesAt(screen, stamp, width, x, y, true)) {
                return TextPlace{x, y};
            }
        }
    }
    return std::nullopt;
}

}  // namespace tessivane::sim
