// PNG pictures to and from framework bitmaps (premultiplied ARGB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace tessivane {

// Any PNG libpng reads (palette, grey, 16-bit, with or without alpha);
// nothing when the bytes are not a readable PNG.
std::optional<Bitmap> decodePng(const std::uint8_t* data, std::size_t size);
std::optional<Bitmap> decodePng(const std::vector<std::uint8_t>& bytes);

// An 8-bit RGB PNG when every pixel is opaque, else RGBA; empty on failure.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);

// Writes the encoded picture to `path`; false when encoding or writing fails.
bool writePngFile(const Bitmap& bitmap, const std::string& path);

}  // namespace tessivane
