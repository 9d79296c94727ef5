/*
 * Draws a bitmap as text, one character for two pixel rows, choosing a full, upper-half,
 * lower-half or blank cell from the pair.
 */
#include "app/cli/ascii_screen.h"

namespace tessivane::cli {

namespace {
bool lit(const Bitmap& image, int x, int y) {
    // With an odd height the last row has no partner: y + 1 equals height and counts as unlit.
    return y < image.height && (image.at(x, y) & 0x00FFFFFF) != 0;
}
}  // namespace

std::string asciiScreen(const Bitmap& image) {
    std::string text;
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; ++x) {
            const bool upper = lit(image, x, y);
            const bool lower = lit(image, x, y + 1);
            text += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace tessivane::cli
