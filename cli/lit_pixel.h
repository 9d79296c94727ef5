// Which of the mirrored LCD's pixels the text pictures draw: any that is not
// black. Outside the picture nothing is lit, so a cell that hangs over the
// edge is drawn with what it covers.
#pragma once

#include "platform/bitmap.h"

namespace tessivane::cli {

inline bool isLit(const Bitmap& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height &&
           (image.at(x, y) & 0x00FFFFFF) != 0;
}

}  // namespace tessivane::cli
