/*
 * Draws straight into the packed bits of a MonoBitmap, eight pixels to a byte. Fills and text go
 * through setPixel, which drops pixels outside the image; invertRect makes the same check itself
 * because it needs the old bit.
 */
#include "sim/lcd_canvas.h"

#include <algorithm>

#include "sim/bitmap_font.h"

namespace tessivane::sim {

namespace {
bool inside(const MonoBitmap& image, int x, int y) {
    return x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < image.width &&
           static_cast<std::uint32_t>(y) < image.height;
}

// Does no bounds check, so callers test inside() first. Pixel x = 10 lies in byte 1 of its row,
// under mask 0x80 >> 2 = 0x20.
std::uint8_t& byteAt(MonoBitmap& image, int x, int y) {
    return image.bytes[static_cast<std::size_t>(y) * MonoBitmap::bytesPerRow(image.width) +
                       static_cast<std::size_t>(x) / 8];
}

std::uint8_t maskFor(int x) {
    return static_cast<std::uint8_t>(0x80u >> (x % 8));
}
}  // namespace

MonoBitmap blankLcd(bool white) {
    MonoBitmap image{kLcdWidth, kLcdHeight, {}};
    // Whole bytes are filled, so any padding bits at the row ends take the colour too.
    image.bytes.assign(MonoBitmap::bytesPerRow(kLcdWidth) * kLcdHeight, white ? 0xFF : 0x00);
    return image;
}

void setPixel(MonoBitmap& image, int x, int y, bool white) {
    if (!inside(image, x, y)) {
        return;
    }
    if (white) {
        byteAt(image, x, y) |= maskFor(x);
    } else {
        byteAt(image, x, y) &= static_cast<std::uint8_t>(~maskFor(x));
    }
}

// Only the left and top edges are clamped here; setPixel drops what lies beyond the other two. An
// empty or reversed rectangle draws nothing.
void fillRect(MonoBitmap& image, int left, int top, int right, int bottom, bool white) {
    for (int y = std::max(top, 0); y < bottom; ++y) {
        for (int x = std::max(left, 0); x < right; ++x) {
            setPixel(image, x, y, white);
        }
    }
}

// Inverting the same rectangle twice restores the image.
void invertRect(MonoBitmap& image, int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y < bottom; ++y) {
        for (int x = std::max(left, 0); x < right; ++x) {
            if (inside(image, x, y)) {
                byteAt(image, x, y) ^= maskFor(x);
            }
        }
    }
}

int drawText(MonoBitmap& image, int x, int y, std::string_view text, bool white) {
    for (const char c : text) {
        const Glyph& glyph = glyphFor(c);
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // Column 0 tests bit 4 and column 4 tests bit 0.
                if ((glyph[row] >> (kGlyphWidth - 1 - column)) & 1u) {
                    setPixel(image, x + column, y + row, white);
                }
            }
        }
        x += kGlyphAdvance;
    }
    return x;
}

// Three characters take 3 * 6 - 1 = 17 pixels. Empty text is handled apart, as the formula would
// give -1.
int textWidth(std::string_view text) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}

}  // namespace tessivane::sim
