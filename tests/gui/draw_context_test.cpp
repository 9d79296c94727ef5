// Drawing on a bitmap through cairo: blending, clipping, text and resampling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "platform/plug/draw_context.h"
#include "tests/gui/panel_test_support.h"

namespace tessivane {
namespace {

using testing::allPixelsAre;
using testing::boundsOfPixelsOtherThan;
using testing::channelOf;

// Compares alpha, red, green and blue one by one. A tolerance on the whole number would let only
// blue vary and would reject a red that is off by one.
void expectNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift : {24, 16, 8, 0}) {
        EXPECT_LE(std::abs(channelOf(actual, shift) - channelOf(expected, shift)), tolerance)
            << std::hex << "actual " << actual << " expected " << expected;
    }
}

// One fill: the pixel beneath, the fill colour with its own alpha, the opacity on top of that, and
// the pixel that must result.
struct BlendCase {
    std::uint32_t over;
    std::uint32_t argb;
    double opacity;
    std::uint32_t expected;
};

// Found by GoogleTest through the namespace, so a failing case is named by its colours. The hex
// flag acts on the integers only; the opacity prints as a decimal.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << std::hex << c.argb << " at " << c.opacity << " over " << c.over;
}

class FillBlending : public ::testing::TestWithParam<BlendCase> {};

// The weight of the fill is alpha / 255 times the opacity. For 0x64FFFFFF at 0.5 over black that
// is 100 / 255 * 0.5, about 0.196, which gives 50 or 0x32 in each colour channel.
TEST_P(FillBlending, BlendsByTheColourAlphaTimesTheOpacity) {
    const BlendCase& c = GetParam();
    Bitmap target(4, 4, c.over);
    {
        // The context lives in a block of its own so that it is gone, and its drawing finished,
        // before the pixels are read.
        IDrawContext context(target, {0, 0, 4, 4});
        context.fillRect({1, 1, 3, 3}, c.argb, c.opacity);
    }
    // Half of 255 is 127.5, so a result of 127 or 128 must both pass.
    expectNear(target.at(1, 1), c.expected, 1);
    EXPECT_EQ(target.at(0, 0), c.over);
    // The right and bottom edges are exclusive: a fill up to 3, 3 leaves that pixel alone.
    EXPECT_EQ(target.at(3, 3), c.over);
}

// In the last case the target is fully transparent, so the result is half transparent and its
// colour channels are stored already multiplied by alpha: white becomes 0x80 in all four.
INSTANTIATE_TEST_SUITE_P(
    Colours, FillBlending,
    ::testing::Values(BlendCase{0xFF000000, 0xFFFFFFFF, 0.5, 0xFF808080},    // white, half opacity
                      BlendCase{0xFF000000, 0xFF1A415F, 1.0, 0xFF1A415F},    // opaque: exact
                      BlendCase{0xFF000000, 0x64FFFFFF, 1.0, 0xFF646464},    // alpha 100 of 255
                      BlendCase{0xFF000000, 0x64FFFFFF, 0.5, 0xFF323232},    // both together
                      BlendCase{0xFF0000FF, 0xFFFF0000, 0.0, 0xFF0000FF},    // nothing at all
                      BlendCase{0x00000000, 0xFFFFFFFF, 0.5, 0x80808080}));  // premultiplied

TEST(DrawContext, OpaqueFillsAreExactAndStayInsideTheClip) {
    Bitmap target(10, 10, kOpaqueBlack);
    {
        IDrawContext context(target, {2, 2, 6, 6});
        // The fill covers the whole target, so only the clip can keep the border black.
        context.fillRect({0, 0, 10, 10}, 0xFF1A415F, 1.0);
    }
    EXPECT_TRUE(allPixelsAre(target, {2, 2, 6, 6}, 0xFF1A415F));
    EXPECT_EQ(boundsOfPixelsOtherThan(target, kOpaqueBlack), (IRect{2, 2, 6, 6}));
}

TEST(DrawContext, ABitmapIsCopiedAtTheTopLeftAndClippedToTheRectangle) {
    Bitmap picture(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Red tells the column and blue the row, in steps of 0x40, so each of the 16 pixels is
            // unique and a shifted copy cannot pass.
            picture.at(x, y) = 0xFF000000 | (x * 0x40) << 16 | (y * 0x40);
        }
    }
    Bitmap target(10, 10, kOpaqueBlack);
    {
        IDrawContext context(target, {0, 0, 10, 10});
        context.drawBitmap(picture, {5, 6, 8, 8});    // room for 3 x 2 of the 4 x 4
        context.drawBitmap(picture, {8, 8, 20, 20});  // runs off the target
    }
    EXPECT_EQ(target.at(5, 6), picture.at(0, 0));
    EXPECT_EQ(target.at(7, 7), picture.at(2, 1));
    // These two lie just right of and just below the first rectangle, where a copy of the full 4 x
    // 4 picture would have drawn.
    EXPECT_EQ(target.at(8, 7), kOpaqueBlack);
    EXPECT_EQ(target.at(5, 8), kOpaqueBlack);
    // Only 2 x 2 pixels fit from 8, 8 to the target's edge, and the last of them must be the
    // picture's 1, 1.
    EXPECT_EQ(target.at(9, 9), picture.at(1, 1));
}

TEST(DrawContext, TextIsOneCentredLineInsideItsRectangle) {
    Bitmap target(200, 60, kOpaqueBlack);
    const IRect box{20, 10, 180, 50};
    {
        IDrawContext context(target, {0, 0, 200, 60});
        context.drawText({"Calibri", true, 20, kOpaqueWhite}, "CENTRED", box);
    }
    const IRect ink = boundsOfPixelsOtherThan(target, kOpaqueBlack);
    ASSERT_FALSE(ink.isEmpty());
    // Centring is judged by the margins on either side of the ink. They may differ a little, since
    // the drawn shapes need not fill the line's own box.
    EXPECT_LE(std::abs((ink.left - box.left) - (box.right - ink.right)), 3);
    EXPECT_LE(std::abs((ink.top - box.top) - (box.bottom - ink.bottom)), 4);
    EXPECT_LE(ink.height(), 20);
}

// The context's clip is the whole target, so it is the text's own rectangle that has to cut the
// line here.
TEST(DrawContext, TextLongerThanItsRectangleIsCutAtTheEdges) {
    Bitmap target(100, 40, kOpaqueBlack);
    const IRect box{30, 10, 70, 30};
    {
        IDrawContext context(target, {0, 0, 100, 40});
        context.drawText({"Calibri", false, 16, kOpaqueWhite}, "A LINE FAR TOO LONG", box);
    }
    const IRect ink = boundsOfPixelsOtherThan(target, kOpaqueBlack);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
}

// With pixel centres aligned, target column x samples the source at (x + 0.5) / 2 - 0.5: -0.25,
// 0.25, 0.75 and 1.25. The outer two are held at the edge and keep the corner colours; the inner
// two give 64 and 191, or 0x40 and 0xBF.
TEST(ScaleBitmap, DoublingBlendsNeighboursAndKeepsTheCorners) {
    Bitmap source(2, 2);
    source.at(0, 0) = 0xFF000000;
    source.at(1, 0) = 0xFFFFFFFF;
    source.at(0, 1) = 0xFFFF0000;
    source.at(1, 1) = 0xFF0000FF;
    const Bitmap scaled = scaleBitmap(source, 4, 4);
    ASSERT_EQ(scaled.width, 4);
    ASSERT_EQ(scaled.height, 4);
    EXPECT_EQ(scaled.at(0, 0), source.at(0, 0));
    EXPECT_EQ(scaled.at(3, 0), source.at(1, 0));
    EXPECT_EQ(scaled.at(0, 3), source.at(0, 1));
    EXPECT_EQ(scaled.at(3, 3), source.at(1, 1));
    // A quarter and three quarters of the way from black to white: neither
    // copy of a neighbour, as nearest-neighbour scaling would give.
    expectNear(scaled.at(1, 0), 0xFF404040, 3);
    expectNear(scaled.at(2, 0), 0xFFBFBFBF, 3);
}

// The sizes cover enlarging and shrinking, and a source a single row high. The far corner must
// stay pure white, and the near one fully opaque: blending with transparent pixels beyond the edge
// would lower its alpha. Its colour is left open, as shrinking may mix the black pixel with its
// neighbours.
TEST(ScaleBitmap, AnySizeStretchesToTheDisplaySize) {
    for (const auto& [width, height] : {std::pair{240, 64}, {7, 3}, {2, 1}, {800, 300}}) {
        Bitmap source(width, height, kOpaqueWhite);
        source.at(0, 0) = kOpaqueBlack;
        const Bitmap scaled = scaleBitmap(source, 392, 98);
        ASSERT_EQ(scaled.width, 392);
        ASSERT_EQ(scaled.height, 98);
        EXPECT_EQ(scaled.at(391, 97), kOpaqueWhite) << width << "x" << height;
        EXPECT_EQ(channelOf(scaled.at(0, 0), 24), 0xFF) << width << "x" << height;
    }
    // An empty source or a target without width gives an empty bitmap.
    EXPECT_TRUE(scaleBitmap(Bitmap{}, 392, 98).isEmpty());
    EXPECT_TRUE(scaleBitmap(Bitmap(2, 2), 0, 98).isEmpty());
}

}  // namespace
}  // namespace tessivane
