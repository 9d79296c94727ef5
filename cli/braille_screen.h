#pragma once

#include <string>

#include "platform/bitmap.h"

namespace tessivane::cli {

// Each character a 2x4 block of pixels as a Unicode braille pattern, so the
// 240x64 LCD fits a terminal 120 columns wide in 16 lines. Lit (white) pixels
// are raised dots; a dark block is the blank pattern U+2800, never a space,
// so that every line keeps its width in any font.
std::string brailleScreen(const Bitmap& image);

}  // namespace tessivane::cli
