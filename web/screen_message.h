// The screen as a page receives it: a binary WebSocket message of 1920 bytes,
// 64 rows of 30 bytes from the top, the leftmost pixel in each byte's highest
// bit, 1 for a lit (white) pixel. It is the unit's own dump layout, so the
// page draws it without knowing anything of the bitmap the window paints.
#pragma once

#include <cstddef>
#include <string>

#include "controller/screen_image.h"

namespace tessivane {

inline constexpr std::size_t kScreenMessageBytes = 1920;

// The image packed; pixels outside 240 x 64 are left out, and what the image
// does not cover is dark.
std::string packScreenMessage(const ScreenImage& image);

}  // namespace tessivane
