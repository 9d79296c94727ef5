/*
 * Packs a bitmap into the fixed-size message, one bit for each pixel. It starts with all bits zero
 * and sets just the lit ones, so whatever the image leaves uncovered stays dark.
 */
#include "web/screen_message.h"

#include <algorithm>
#include <cstdint>

#include "protocol/screen_dump.h"

namespace tessivane {

namespace {
constexpr int kRowBytes = static_cast<int>(kLcdWidth / 8);
static_assert(kRowBytes * kLcdHeight == kScreenMessageBytes);

// The decoder paints opaque black and white; anything brighter than half is lit.
bool isLit(std::uint32_t argb) {
    // Reads the green byte alone, enough while the three colours are equal.
    return ((argb >> 8) & 0xFF) >= 0x80;
}
}  // namespace

std::string packScreenMessage(const ScreenImage& image) {
    std::string packed(kScreenMessageBytes, '\0');
    const Bitmap& bitmap = image.bitmap;
    const int width = std::min(bitmap.width, static_cast<int>(kLcdWidth));
    const int height = std::min(bitmap.height, static_cast<int>(kLcdHeight));
    // Too few pixels for the stated size gives a dark screen instead of reads past the end.
    // Negative sides count as 0, or the cast would make them huge.
    if (bitmap.pixels.size() < static_cast<std::size_t>(std::max(bitmap.width, 0)) *
                                   static_cast<std::size_t>(std::max(bitmap.height, 0))) {
        return packed;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isLit(bitmap.at(x, y))) {
                auto& byte = packed[static_cast<std::size_t>(y * kRowBytes + x / 8)];
                // Pixel x = 10, y = 1 is in byte 30 + 1 = 31, bit 0x80 >> 2 = 0x20.
                byte = static_cast<char>(static_cast<std::uint8_t>(byte) | (0x80u >> (x % 8)));
            }
        }
    }
    return packed;
}

}  // namespace tessivane
