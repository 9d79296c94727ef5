// Whole-number enlargement of a bitmap by repeating its pixels, for pictures
// of the LCD that must stay pixel-sharp: each source pixel becomes a block of
// factor x factor identical pixels, with no filtering between them.
#pragma once

#include "platform/bitmap.h"

namespace tessivane {

// Empty when the source is empty, the factor is below 1, or the result's
// sides would not fit an int.
Bitmap enlargeNearest(const Bitmap& source, int factor);

}  // namespace tessivane
