// Pictures from the PNG resources built into the program.
#pragma once

#include <optional>
#include <string_view>

#include "gui/picture_decoder.h"

namespace tessivane {

// The PNG resource `id`, decoded anew on every call; nothing when the id is
// unknown or its bytes do not decode.
std::optional<Bitmap> decodePngResource(int id);

// The pictures built into the process, decoded from the resources whenever
// they are asked for.
const PictureDecoder& builtInPictures();

// The PNG resource `id` from builtInPictures(); `name` is the file the
// resource was made from, which the lookup by number does not need.
SharedBitmap loadBitmap(int id, std::string_view name);

}  // namespace tessivane
