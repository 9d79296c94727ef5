// Pictures from the PNG resources built into the program.
#pragma once

#include <string_view>

#include "platform/bitmap.h"

namespace tessivane {

// The PNG resource `id`, decoded; `name` is the file the resource was made
// from, which the lookup by number does not need. Decoded once: later calls
// with the same id give the same bitmap, which lives to the end of the
// process. An empty bitmap when the id is unknown or its bytes do not decode.
const Bitmap& loadBitmap(int id, std::string_view name);

}  // namespace tessivane
