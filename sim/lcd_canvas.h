// Drawing on the unit's one-bit LCD image (1 = white): the few primitives the
// simulated unit's screens are made of. Everything is clipped to the image.
#pragma once

#include <string_view>

#include "protocol/screen_dump.h"

namespace tessivane::sim {

// A 240 x 64 image of one colour, rows padded as the dump carries them.
MonoBitmap blankLcd(bool white = true);

void setPixel(MonoBitmap& image, int x, int y, bool white);

// Rectangles are (left, top, right, bottom), right and bottom exclusive.
void fillRect(MonoBitmap& image, int left, int top, int right, int bottom, bool white);
void invertRect(MonoBitmap& image, int left, int top, int right, int bottom);

// Draws `text` with its top-left glyph corner at (x, y); only the ink pixels
// change. Returns the x where text drawn next would start.
int drawText(MonoBitmap& image, int x, int y, std::string_view text, bool white);

// Pixels `text` takes: the glyph advance per character, less the trailing gap.
int textWidth(std::string_view text);

}  // namespace tessivane::sim
