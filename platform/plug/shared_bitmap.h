// A decoded picture shared by whoever shows it: its pixels exist once, and
// nobody holds a copy of their own.
#pragma once

#include <functional>
#include <memory>

#include "platform/bitmap.h"

namespace tessivane {

using SharedBitmap = std::shared_ptr<const Bitmap>;
// Gives a picture that is decoded only when it is first asked for.
using BitmapSource = std::function<SharedBitmap()>;

}  // namespace tessivane
