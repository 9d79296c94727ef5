#include "cli/braille_screen.h"

#include <cstdint>

#include "cli/lit_pixel.h"

namespace tessivane::cli {

namespace {

constexpr int kCellWidth = 2;
constexpr int kCellHeight = 4;
constexpr char32_t kBlankPattern = 0x2800;

// Braille numbers the dots 1-2-3 down the left column and 4-5-6 down the
// right; dots 7 and 8, the bottom row, came later and take the high bits.
constexpr std::uint8_t kDotBit[kCellHeight][kCellWidth] = {
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
};

std::uint8_t cellDots(const Bitmap& image, int left, int top) {
    std::uint8_t dots = 0;
    for (int row = 0; row < kCellHeight; ++row) {
        for (int column = 0; column < kCellWidth; ++column) {
            if (isLit(image, left + column, top + row)) {
                dots |= kDotBit[row][column];
            }
        }
    }
    return dots;
}

// Every braille pattern is three bytes of UTF-8.
void appendPattern(std::string& text, std::uint8_t dots) {
    const char32_t code = kBlankPattern + dots;
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

std::string brailleScreen(const Bitmap& image) {
    std::string text;
    for (int top = 0; top < image.height; top += kCellHeight) {
        for (int left = 0; left < image.width; left += kCellWidth) {
            appendPattern(text, cellDots(image, left, top));
        }
        text += '\n';
    }
    return text;
}

}  // namespace tessivane::cli
