// Pictures of the mirrored LCD as PNG files, for File > Save Screen As... and
// the command line's screen --png: the screen as the unit shows it, or
// enlarged by a whole factor so that its pixels stay sharp.
#pragma once

#include <filesystem>
#include <system_error>

#include "platform/bitmap.h"

namespace tessivane {

// The enlargements offered: 1 is the unit's own 240x64.
inline constexpr int kMinScreenPngScale = 1;
inline constexpr int kMaxScreenPngScale = 4;

// Writes the screen enlarged `scale` times to `path` as a whole: the file is
// either the complete new picture or what it was before. The error says why
// nothing was written (empty on success).
std::error_code saveScreenPng(const Bitmap& screen, int scale, const std::filesystem::path& path);

// The name with ".png" added when it has no extension of its own.
std::filesystem::path withPngExtension(std::filesystem::path path);

}  // namespace tessivane
