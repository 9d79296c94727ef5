// Helpers on back-buffer pixels for the panel tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "platform/bitmap.h"
#include "platform/plug/geometry.h"

namespace tessivane::testing {

// Every pixel of `rect` in `bitmap` equals `argb`.
inline bool allPixelsAre(const Bitmap& bitmap, const IRect& rect, std::uint32_t argb) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (bitmap.at(x, y) != argb) {
                return false;
            }
        }
    }
    return true;
}

// The smallest rectangle holding every pixel of `bitmap` that differs from `argb`.
inline IRect boundsOfPixelsOtherThan(const Bitmap& bitmap, std::uint32_t argb) {
    IRect bounds;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.at(x, y) != argb) {
                bounds = bounds.united({x, y, x + 1, y + 1});
            }
        }
    }
    return bounds;
}

inline int channelOf(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// A picture pixel under a pressed key's highlight (opaque white at half
// opacity), each channel within one step of rounding.
inline bool isHighlightOf(std::uint32_t shown, std::uint32_t picture) {
    for (int shift : {0, 8, 16}) {
        const int expected = (channelOf(picture, shift) + 255) / 2;
        if (std::abs(channelOf(shown, shift) - expected) > 1) {
            return false;
        }
    }
    return true;
}

// How `rect` of `shown` looks against `picture`: every pixel as in the
// picture, every pixel highlighted, or some of each (or something else).
enum class AreaLook { Plain, Highlighted, Mixed };

inline void PrintTo(AreaLook look, std::ostream* out) {
    *out << (look == AreaLook::Plain         ? "plain"
             : look == AreaLook::Highlighted ? "highlighted"
                                             : "mixed");
}

inline AreaLook areaLook(const Bitmap& shown, const Bitmap& picture, const IRect& rect) {
    bool plain = true;
    bool highlighted = true;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            plain = plain && shown.at(x, y) == picture.at(x, y);
            highlighted = highlighted && isHighlightOf(shown.at(x, y), picture.at(x, y));
        }
    }
    return plain ? AreaLook::Plain : highlighted ? AreaLook::Highlighted : AreaLook::Mixed;
}

}  // namespace tessivane::testing
