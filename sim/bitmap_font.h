// The simulated unit's own 5x7 font: capital letters, digits and the
// punctuation its screens use. Lower-case letters draw as capitals.
#pragma once

#include <array>
#include <cstdint>

namespace tessivane::sim {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one blank column between characters

// One row per entry, top first; bit 4 is the leftmost pixel, set = ink.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// The glyph of `c`; characters without a drawing get a hollow box so that
// a missing glyph stands out on the screen instead of vanishing.
const Glyph& glyphFor(char c);

}  // namespace tessivane::sim
