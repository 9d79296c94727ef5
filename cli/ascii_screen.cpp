/*
 * Walks the bitmap two rows at a time and turns each vertical pair of pixels into one character.
 */
#include "cli/ascii_screen.h"

#include "cli/lit_pixel.h"

namespace tessivane::cli {

std::string asciiScreen(const Bitmap& image) {
    std::string text;
    // A step of two makes 64 rows into 32 lines.
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; ++x) {
            const bool upper = isLit(image, x, y);
            const bool lower = isLit(image, x, y + 1);
            text += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace tessivane::cli
