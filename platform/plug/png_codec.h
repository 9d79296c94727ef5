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

// How hard deflate works: Quick for what is packed while the program runs,
// Smallest for pictures built into it.
enum class PngEffort { Quick, Smallest };

// An 8-bit RGB PNG when every pixel is opaque, else RGBA; empty on failure.
// Rows are stored unfiltered: the pictures here are flat colour and smooth
// metal, which deflate packs as well without filters, and reading them back
// then costs half as long.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, PngEffort effort = PngEffort::Quick);

// Writes the encoded picture to `path`; false when encoding or writing fails.
bool writePngFile(const Bitmap& bitmap, const std::string& path,
                  PngEffort effort = PngEffort::Quick);

}  // namespace tessivane
