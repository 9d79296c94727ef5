/*
 * Checks the drawing functions of the simulated LCD on a 240 by 64 bitmap, either by reading
 * pixels back with isWhite or by looking at the packed bytes. Each test starts from an all-white
 * screen, and passing false as the colour draws black. The glyph test compares the whole screen
 * and not just the glyph's cell, so it finds stray ink as well as missing ink.
 */
#include "sim/lcd_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tessivane::sim {
namespace {

using Art = std::array<const char*, 7>;

// Drawn again here, independently of the font, so a test sees where pixels land.
const Art kT = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
const Art kFour = {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."};

// Black where `art` has ink, with its corner at (left, top); white elsewhere.
bool expectedWhite(const Art& art, int left, int top, int x, int y) {
    const int column = x - left;
    const int row = y - top;
    // Outside the 5 by 7 cell the screen must have stayed white. The check also keeps the indexes
    // into `art` within bounds.
    if (column < 0 || column >= 5 || row < 0 || row >= 7) {
        return true;
    }
    return art[row][column] != '#';
}

struct GlyphCase {
    std::string text;
    Art art;
    int left;
    int top;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing case; without
// it the struct would be printed as raw bytes.
void PrintTo(const GlyphCase& glyph, std::ostream* out) {
    *out << glyph.text << " at " << glyph.left << "," << glyph.top;
}

class GlyphPlacementTest : public testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphPlacementTest, InkLandsOnlyWhereTheGlyphIs) {
    const GlyphCase& glyph = GetParam();
    MonoBitmap screen = blankLcd(true);
    drawText(screen, glyph.left, glyph.top, glyph.text, false);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            // ASSERT stops at the first wrong pixel, where EXPECT could report thousands of them.
            ASSERT_EQ(screen.isWhite(x, y), expectedWhite(glyph.art, glyph.left, glyph.top, x, y))
                << "pixel " << x << "," << y;
        }
    }
}

// 13..17 straddles a byte boundary; 0,0 and the bottom-right corner test the edges.
INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphPlacementTest,
                         testing::Values(GlyphCase{"T", kT, 13, 20}, GlyphCase{"t", kT, 13, 20},
                                         GlyphCase{"4", kFour, 0, 0},
                                         GlyphCase{"4", kFour, 235, 57}));

TEST(LcdCanvasTest, TopLeftPixelIsTheMostSignificantBitOfTheFirstByte) {
    MonoBitmap screen = blankLcd(true);
    setPixel(screen, 0, 0, false);
    setPixel(screen, 239, 63, false);
    // The highest bit is the leftmost pixel of a byte: clearing x 0 turns FF into 7F, and clearing
    // x 239, the last pixel of its byte, gives FE.
    EXPECT_EQ(screen.bytes.front(), 0x7F);
    EXPECT_EQ(screen.bytes.back(), 0xFE);
    EXPECT_EQ(screen.bytes[1], 0xFF);
}

TEST(LcdCanvasTest, CharactersAdvanceByGlyphWidthPlusOneBlankColumn) {
    MonoBitmap screen = blankLcd(true);
    const int end = drawText(screen, 10, 5, "TT", false);
    // The returned position is where the next character would go, 10 + 2 * 6, so it counts the
    // blank column after the last letter. textWidth leaves that column out: 2 * 6 - 1.
    EXPECT_EQ(end, 22);
    EXPECT_EQ(textWidth("TT"), 11);
    for (int x = 0; x < 240; ++x) {
        // Row 5 is the top bar of both letters, five pixels of ink each, with x 15 as the gap.
        const bool inkExpected = (x >= 10 && x < 15) || (x >= 16 && x < 21);
        EXPECT_EQ(screen.isWhite(x, 5), !inkExpected) << "top row, x " << x;
    }
}

TEST(LcdCanvasTest, RectanglesExcludeTheirRightAndBottomEdges) {
    MonoBitmap screen = blankLcd(true);
    fillRect(screen, 3, 2, 11, 5, false);
    int black = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            black += screen.isWhite(x, y) ? 0 : 1;
        }
    }
    // The filled pixels are x 3 to 10 and y 2 to 4, so the four checks below lie just inside and
    // just outside the edges.
    EXPECT_EQ(black, 8 * 3);
    EXPECT_FALSE(screen.isWhite(3, 2));
    EXPECT_FALSE(screen.isWhite(10, 4));
    EXPECT_TRUE(screen.isWhite(11, 4));
    EXPECT_TRUE(screen.isWhite(10, 5));
}

TEST(LcdCanvasTest, DrawingPastTheEdgesIsClippedAndInvertingTwiceRestores) {
    MonoBitmap screen = blankLcd(true);
    fillRect(screen, -20, -20, 300, 3, false);
    drawText(screen, 236, 60, "WWW", false);
    drawText(screen, -4, -3, "W", true);
    invertRect(screen, -5, 50, 250, 70);
    // Taken after the first inversion, so the two that follow must cancel out.
    const MonoBitmap once = screen;
    invertRect(screen, -5, 50, 250, 70);
    invertRect(screen, -5, 50, 250, 70);
    EXPECT_EQ(screen.bytes, once.bytes);
    EXPECT_EQ(screen.bytes.size(), 1920u);
    // Row 0 belongs to the black bar, which is clipped to rows 0 to 2, and row 3 is the first one
    // below it.
    EXPECT_FALSE(screen.isWhite(239, 0));
    EXPECT_TRUE(screen.isWhite(239, 3));
}

}  // namespace
}  // namespace tessivane::sim
