/*
 * Fills the result front to back through one running write position, which relies on its rows
 * lying end to end without padding.
 */
#include "platform/plug/enlarge_nearest.h"

#include <algorithm>
#include <climits>

namespace tessivane {

Bitmap enlargeNearest(const Bitmap& source, int factor) {
    // The factor is tested before it divides, so zero never reaches the division; dividing INT_MAX
    // avoids overflowing in the check itself.
    if (source.isEmpty() || factor < 1 || source.width > INT_MAX / factor ||
        source.height > INT_MAX / factor) {
        return {};
    }
    Bitmap enlarged(source.width * factor, source.height * factor);
    auto out = enlarged.pixels.begin();
    for (int y = 0; y < source.height; ++y) {
        // One row is widened once, then copied for the block's other rows.
        const auto rowStart = out;
        for (int x = 0; x < source.width; ++x) {
            out = std::fill_n(out, factor, source.at(x, y));
        }
        // With factor 3 this adds two rows to the widened one; with factor 1, none.
        for (int copy = 1; copy < factor; ++copy) {
            out = std::copy(rowStart, rowStart + enlarged.width, out);
        }
    }
    return enlarged;
}

}  // namespace tessivane
