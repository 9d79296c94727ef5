// The embedded panel picture: it decodes, and every key of the layout is
// drawn where its key area lies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gui/load_bitmap.h"
#include "gui/panel_layout.h"
#include "platform/plug/png_codec.h"
#include "protocol/key_table.h"
#include "resources/embedded_resources.h"

namespace tessivane {
namespace {

// Decodes the embedded panel picture in single and double size and measures brightness to show
// that a key is drawn at every rectangle of kKeyAreas. The luminance of a pixel, a weighted sum of
// red, green and blue from 0 to 255 that ignores alpha, is averaged over the inside of a key and
// over a thin band around it, and the two means must lie far apart. The same measure, taken pixel
// by pixel, shows that the checkbox and the progress bar have bare metal beneath them.
double luminance(std::uint32_t argb) {
    return 0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF);
}

// A negative amount grows the rectangle: {99, 53, 156, 84} by -4 becomes {95, 49, 160, 88}.
IRect inset(const IRect& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The rectangle must not be empty, as its area is the divisor, and must lie within the picture.
double meanLuminance(const Bitmap& picture, const IRect& r) {
    double sum = 0.0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            sum += luminance(picture.at(x, y));
        }
    }
    return sum / (r.width() * r.height());
}

// The band from 2 to 4 pixels outside the rectangle: what the key sits on.
double meanAround(const Bitmap& picture, const IRect& r) {
    double sum = 0.0;
    int count = 0;
    // For a key of 57 by 31 the outer rectangle is 65 by 39 and the inner one 61 by 35, which
    // leaves 2535 - 2135 = 400 pixels in the band.
    const IRect outer = inset(r, -4);
    const IRect inner = inset(r, -2);
    for (int y = outer.top; y < outer.bottom; ++y) {
        for (int x = outer.left; x < outer.right; ++x) {
            if (!inner.contains(x, y)) {
                sum += luminance(picture.at(x, y));
                ++count;
            }
        }
    }
    return sum / count;
}

class PanelPicture : public ::testing::Test {
  protected:
    // Holds the bitmap that `picture` refers to, so it must stay declared first.
    const SharedBitmap loaded = loadBitmap(101, "resources/img/H8000.png");
    const Bitmap& picture = *loaded;
};

TEST_F(PanelPicture, TheEmbeddedBytesDecodeToTheFullPictureOpaque) {
    const auto bytes = panelPicturePng();
    ASSERT_FALSE(bytes.empty());
    const auto decoded = decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 397);
    EXPECT_EQ(decoded->height, 334);
    for (std::uint32_t pixel : decoded->pixels) {
        // ASSERT ends the test at the first pixel that is not opaque, instead of reporting up to
        // 132,598 of them.
        ASSERT_EQ(pixel >> 24, 0xFFu);
    }
    EXPECT_EQ(picture, *decoded);
}

TEST_F(PanelPicture, LoadingByIdGivesThePictureAndAnUnknownIdNothing) {
    EXPECT_EQ(*loadBitmap(101, "resources/img/H8000.png"), picture);
    EXPECT_TRUE(pngResource(199).empty());
    // An unknown id gives an empty bitmap to dereference, not a null pointer.
    EXPECT_TRUE(loadBitmap(199, "resources/img/none.png")->isEmpty());
}

// The double-size picture is the same drawing: each key at its doubled rectangle.
TEST_F(PanelPicture, TheDoubleSizePictureHasEveryKeyAtTwiceItsPlace) {
    const SharedBitmap loadedDouble =
        loadBitmap(kPanelPicture2xResourceId, kPanelPicture2xResourceName);
    const Bitmap& doubled = *loadedDouble;
    ASSERT_EQ(doubled.width, 794);
    ASSERT_EQ(doubled.height, 668);
    for (const KeyArea& area : kKeyAreas) {
        const IRect r = area.rect.scaled(2.0);
        const double key = meanLuminance(doubled, inset(r, 6));
        // Growing by 4 first moves the measured band to 6 to 8 pixels outside the key, which is 3
        // to 4 at single size.
        const double around = meanAround(doubled, inset(r, -4));
        EXPECT_GT(std::abs(key - around), 60.0) << kKeyTable[area.pressIndex].name;
    }
}

TEST_F(PanelPicture, EveryKeyStandsOutFromWhatItSitsOn) {
    ASSERT_EQ(picture.width, 397);
    for (const KeyArea& area : kKeyAreas) {
        const double key = meanLuminance(picture, inset(area.rect, 3));
        const double around = meanAround(picture, area.rect);
        // The absolute difference accepts keys lighter or darker than the panel.
        EXPECT_GT(std::abs(key - around), 60.0) << kKeyTable[area.pressIndex].name;
    }
}

// Plain metal: no key under the checkbox or the progress bar, which are drawn
// there by their own controls.
TEST_F(PanelPicture, TheCheckboxAndProgressBarSitOnPlainMetal) {
    ASSERT_EQ(picture.width, 397);
    // A patch near the top edge sets the brightness of bare metal. The tolerance of 30 is half the
    // contrast asked of a key.
    const double metal = meanLuminance(picture, {30, 2, 90, 8});
    for (const IRect& r : {kCheckboxRect, kProgressBarRect}) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                ASSERT_NEAR(luminance(picture.at(x, y)), metal, 30.0) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace tessivane
