#pragma once

#include <string>

#include "platform/bitmap.h"

namespace tessivane::cli {

// Two pixel rows per text line with half-block characters; lit (white) LCD
// pixels are drawn, dark ones left blank.
std::string asciiScreen(const Bitmap& image);

}  // namespace tessivane::cli
