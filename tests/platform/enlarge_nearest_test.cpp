// Whole-number enlargement of framework bitmaps by repeating pixels.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/plug/enlarge_nearest.h"

namespace tessivane {
namespace {

// Short names, so that a table of pixels reads as the picture it is.
constexpr std::uint32_t W = kOpaqueWhite;
constexpr std::uint32_t K = kOpaqueBlack;
constexpr std::uint32_t R = 0xFFFF0000;
constexpr std::uint32_t B = 0xFF0000FF;

Bitmap fromRows(const std::vector<std::vector<std::uint32_t>>& rows) {
    Bitmap bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            bitmap.at(x, y) = rows[y][x];
        }
    }
    return bitmap;
}

// Each pixel differs from its neighbours, so a block that is cut short,
// shifted by one or blended with the next shows at once.
TEST(EnlargeNearest, EachPixelBecomesAnEqualBlock) {
    const Bitmap source = fromRows({
        {W, K, R},
        {B, W, K},
    });
    const struct {
        int factor;
        Bitmap expected;
    } cases[] = {
        {1, source},
        // clang-format off
        {3, fromRows({
            {W, W, W, K, K, K, R, R, R},
            {W, W, W, K, K, K, R, R, R},
            {W, W, W, K, K, K, R, R, R},
            {B, B, B, W, W, W, K, K, K},
            {B, B, B, W, W, W, K, K, K},
            {B, B, B, W, W, W, K, K, K},
        })},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enlargeNearest(source, c.factor), c.expected) << "factor " << c.factor;
    }
}

// A single-pixel column and row: the first and last source pixels fill the
// corners of the result and nothing reads past them.
TEST(EnlargeNearest, EdgePixelsReachTheCorners) {
    for (const Bitmap& source : {fromRows({{R, K, B}}), fromRows({{R}, {K}, {B}})}) {
        const Bitmap enlarged = enlargeNearest(source, 4);
        ASSERT_EQ(enlarged.width, source.width * 4);
        ASSERT_EQ(enlarged.height, source.height * 4);
        EXPECT_EQ(enlarged.at(0, 0), R);
        EXPECT_EQ(enlarged.at(3, 3), R);
        // The first pixel past the first block belongs to the middle one.
        const bool row = source.height == 1;
        EXPECT_EQ(enlarged.at(row ? 4 : 0, row ? 0 : 4), K);
        EXPECT_EQ(enlarged.at(enlarged.width - 1, enlarged.height - 1), B);
        EXPECT_EQ(enlarged.at(enlarged.width - 4, enlarged.height - 4), B);
    }
}

TEST(EnlargeNearest, NothingComesOfAnEmptySourceOrAFactorBelowOneOrTooLarge) {
    const Bitmap pixel(1, 1, R);
    const struct {
        const char* what;
        Bitmap source;
        int factor;
    } cases[] = {
        {"empty source", Bitmap{}, 2},
        {"factor 0", pixel, 0},
        {"factor -2", pixel, -2},
        {"sides beyond an int", Bitmap(3, 1, R), INT_MAX / 2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(enlargeNearest(c.source, c.factor).isEmpty()) << c.what;
    }
}

}  // namespace
}  // namespace tessivane
