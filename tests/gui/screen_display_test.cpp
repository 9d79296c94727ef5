// The mirrored LCD: hint, stretched image, scale, click zones and busy mark.
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "platform/plug/png_codec.h"
#include "protocol/key_table.h"
#include "resources/embedded_resources.h"
#include "tests/gui/panel_fixture.h"

namespace tessivane {
namespace {

using testing::allPixelsAre;
using testing::boundsOfPixelsOtherThan;
using testing::screenImage;

// Drives the screen display through a panel GUI and checks the pixels it leaves in the back
// buffer, the keys and screen requests its clicks cause, and what it reports about its image, note
// and busy mark. Pixels are read after a frame tick, since that is when drawing happens. The
// display starts with a hint; an installed image replaces it and brings the click zones to life,
// and an unusable image brings the hint back. Rectangles have exclusive right and bottom edges, so
// the last display pixel is 394, 434.
constexpr IRect kDisplay{3, 337, 395, 435};

class ScreenDisplay : public testing::PanelGui {
  protected:
    // The display area and the black strip around it, below the picture.
    Bitmap belowPicture() const {
        // Row 334 of the window becomes row 0 here, which leaves the picture out: its colours
        // would otherwise count as drawn pixels in shownArea().
        Bitmap area(397, 440 - 334);
        for (int y = 334; y < 440; ++y) {
            for (int x = 0; x < 397; ++x) {
                area.at(x, y - 334) = pixels().at(x, y);
            }
        }
        return area;
    }
    IRect shownArea() const {
        // The bounds are relative to the cut-out, so 334 is added back to both edges for
        // comparison with kDisplay: a display filled with white has its top at 3 here and at 337
        // in the result.
        IRect bounds = boundsOfPixelsOtherThan(belowPicture(), kOpaqueBlack);
        return {bounds.left, bounds.top + 334, bounds.right, bounds.bottom + 334};
    }
};

TEST_F(ScreenDisplay, ShowsTheCentredHintInWhiteBeforeAnyImage) {
    gui.onFrameTick();
    const IRect ink = shownArea();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(ink.left >= kDisplay.left && ink.right <= kDisplay.right);
    EXPECT_TRUE(ink.top >= kDisplay.top && ink.bottom <= kDisplay.bottom);
    // Ink does not fill its glyph cells evenly, so even centred text can have slightly unequal
    // margins; hence the tolerance of a few pixels.
    EXPECT_LE(std::abs((ink.left - kDisplay.left) - (kDisplay.right - ink.right)), 3);
    EXPECT_LE(std::abs((ink.top - kDisplay.top) - (kDisplay.bottom - ink.bottom)), 4);
    EXPECT_GT(ink.width(), 300);  // one line of 24-pixel capitals
    EXPECT_LE(ink.height(), 24);
    int white = 0;
    for (std::uint32_t pixel : belowPicture().pixels) {
        white += pixel == kOpaqueWhite;
        ASSERT_EQ(pixel & 0xFF000000, 0xFF000000u);
        ASSERT_TRUE(testing::channelOf(pixel, 16) == testing::channelOf(pixel, 0));  // grey only
    }
    EXPECT_GT(white, 200);
    EXPECT_FALSE(display->currentImage().has_value());
}

// The committed, pre-drawn hints must be exactly what lettering the hint
// draws, or the first frame would differ from every other. Where neither
// fits (another scale, a denser screen), the display letters the hint itself.
TEST(ScreenHint, ThePredrawnHintsDrawWhatTheLetteringDraws) {
    const auto predrawn = [](int id) {
        const std::span<const std::uint8_t> png = pngResource(id);
        const std::optional<Bitmap> decoded = decodePng(png.data(), png.size());
        // EXPECT rather than ASSERT, which needs a function returning void; a hint that does not
        // decode goes on as an empty bitmap.
        EXPECT_TRUE(decoded.has_value()) << id;
        return std::make_shared<const Bitmap>(decoded.value_or(Bitmap{}));
    };
    const SharedBitmap hint = predrawn(kScreenHintResourceId);
    const SharedBitmap hint2x = predrawn(kScreenHint2xResourceId);
    struct Case {
        double scale;
        double density;
        int loads;  // of the hint drawn at scale 1
        int loads2x;
    };
    // Scale and density are not interchangeable: scale 2 at density 1 loads the second picture,
    // while scale 1 at density 2 loads neither, though the product is the same.
    for (const Case& c :
         {Case{1.0, 1.0, 1, 0}, Case{1.5, 1.0, 0, 0}, Case{2.0, 1.0, 0, 1}, Case{1.0, 2.0, 0, 0}}) {
        int loads = 0;
        int loads2x = 0;
        // Every call builds a fresh GUI, so nothing loaded or drawn in one run reaches the next.
        // The window is sized for scale 2, the largest in the table.
        const auto drawn = [&](BitmapSource source, BitmapSource source2x) {
            IGraphics gui(397 * 2, 440 * 2);
            gui.setDeviceScale(c.density);
            gui.attachPanelBackground(kOpaqueBlack);
            gui.attachControl(std::make_unique<ScreenBitmapDisplay>(
                nullptr, nullptr, std::move(source), std::move(source2x)));
            gui.rescale(c.scale);
            gui.onFrameTick();
            return gui.backBuffer();
        };
        const Bitmap lettered = drawn({}, {});
        const Bitmap fromPictures = drawn(
            [&] {
                // The counters show which path was taken; the pixels alone cannot, as both paths
                // must give the same ones.
                ++loads;
                return hint;
            },
            [&] {
                ++loads2x;
                return hint2x;
            });
        const std::string at =
            "scale " + std::to_string(c.scale) + ", density " + std::to_string(c.density);
        EXPECT_EQ(loads, c.loads) << at;
        EXPECT_EQ(loads2x, c.loads2x) << at;
        EXPECT_TRUE(fromPictures == lettered) << at;
    }
}

TEST_F(ScreenDisplay, StretchesAnyImageOverTheWholeDisplay) {
    // Neither size has the display's proportions of 392 to 98, so filling it shows that width and
    // height are stretched independently.
    for (const auto& [width, height] : {std::pair{240, 64}, {100, 100}}) {
        Bitmap halves(width, height, kOpaqueBlack);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                halves.at(x, y) = kOpaqueWhite;
            }
        }
        display->installImage(ScreenImage{halves, width, height, 1});
        gui.onFrameTick();
        // White up to the middle (x = 3 + 196), blended over a few columns at the seam.
        const IRect shown = shownArea();
        EXPECT_EQ(shown.left, 3);
        EXPECT_EQ(shown.top, 337);
        EXPECT_EQ(shown.bottom, 435);
        EXPECT_TRUE(shown.right >= 199 && shown.right <= 203) << width << "x" << height;
        EXPECT_EQ(pixels().at(194, 386), kOpaqueWhite);
        EXPECT_EQ(pixels().at(204, 386), kOpaqueBlack);
        EXPECT_EQ(pixels().at(3, 337), kOpaqueWhite);
        EXPECT_EQ(pixels().at(3, 434), kOpaqueWhite);
        EXPECT_EQ(pixels().at(394, 337), kOpaqueBlack);
        EXPECT_EQ(pixels().at(394, 434), kOpaqueBlack);
    }
}

TEST_F(ScreenDisplay, AtScaleTwoTheImageAndZonesDoubleWithTruncation) {
    gui.resizeWindow(794, 880);
    gui.rescale(2.0);
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    gui.onFrameTick();
    EXPECT_EQ(boundsOfPixelsOtherThan(pixels(), kOpaqueBlack).bottom, 870);
    // This is kDisplay with every edge doubled: 3, 337, 395, 435 become 6, 674, 790, 870. Columns
    // 5 and 790 lie just outside it.
    EXPECT_TRUE(allPixelsAre(pixels(), {6, 674, 790, 870}, kOpaqueWhite));
    EXPECT_EQ(pixels().at(5, 674), kOpaqueBlack);
    EXPECT_EQ(pixels().at(790, 869), kOpaqueBlack);
    EXPECT_EQ(display->clickZones()[0], (IRect{20, 830, 201, 1066}));
}

TEST_F(ScreenDisplay, ClickZonesAtScaleOne) {
    display->installImage(screenImage(240, 64, kOpaqueBlack));
    const ScreenBitmapDisplay::ClickZones expected{{
        {10, 415, 101, 435},
        {103, 415, 197, 435},
        {201, 415, 292, 435},
        {295, 415, 395, 435},
        {3, 337, 18, 350},
    }};
    EXPECT_EQ(display->clickZones(), expected);
}

struct ZoneClick {
    int x;
    int y;
    std::optional<int> pressed;
};

void PrintTo(const ZoneClick& c, std::ostream* os) {
    *os << "click at " << c.x << "," << c.y;
}

class ScreenDisplayClicks : public ScreenDisplay,
                            public ::testing::WithParamInterface<ZoneClick> {};

TEST_P(ScreenDisplayClicks, AZoneHandsItsKeyOn) {
    const ZoneClick& c = GetParam();
    // Zones hold no point until an image is installed, so without this every case would press
    // nothing.
    display->installImage(screenImage(240, 64, kOpaqueBlack));
    click(c.x, c.y);
    const std::vector<int> expected = c.pressed ? std::vector<int>{*c.pressed} : std::vector<int>{};
    EXPECT_EQ(keysPressed, expected);
}

// The misses probe the edges: 102 falls in the gap between 101 and 103, 18 is the exclusive right
// edge of the corner zone, and row 400 is above the strips, which start at 415. The hit at 394,
// 434 is the last pixel of the fourth strip.
INSTANTIATE_TEST_SUITE_P(Zones, ScreenDisplayClicks,
                         ::testing::Values(ZoneClick{50, 420, 16}, ZoneClick{102, 420, {}},
                                           ZoneClick{10, 340, 2}, ZoneClick{50, 400, {}},
                                           ZoneClick{394, 434, 22}, ZoneClick{18, 340, {}}));

TEST_F(ScreenDisplay, NoZoneHoldsAPointBeforeTheFirstImage) {
    click(50, 420);
    click(10, 340);
    EXPECT_TRUE(keysPressed.empty());
}

TEST_F(ScreenDisplay, ADoubleClickPressesOnceThenRequestsAScreen) {
    display->installImage(screenImage(240, 64, kOpaqueBlack));
    // The double click counts as one press and one request; the later one outside the zones adds a
    // request alone, so the totals end at one and two.
    doubleClick(50, 420);
    EXPECT_EQ(keysPressed, std::vector<int>{kSoftKey1});
    EXPECT_EQ(screenRequests, 1);
    doubleClick(200, 380);  // outside every zone
    EXPECT_EQ(keysPressed.size(), 1u);
    EXPECT_EQ(screenRequests, 2);
}

TEST_F(ScreenDisplay, WhileBusyItDrawsNothingAndTheInstallClearsTheMark) {
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    gui.onFrameTick();
    // exchangeBusy() returns the mark's previous value, so this sets the mark and also shows that
    // it was clear.
    EXPECT_FALSE(display->exchangeBusy(true));
    display->markDirty();
    gui.onFrameTick();
    EXPECT_TRUE(boundsOfPixelsOtherThan(belowPicture(), kOpaqueBlack).isEmpty());

    display->installImage(screenImage(240, 64, kOpaqueWhite));
    // False here means that the install had already cleared the mark, as the call at the top had
    // set it.
    EXPECT_FALSE(display->exchangeBusy(false));
    gui.onFrameTick();
    EXPECT_EQ(shownArea(), kDisplay);
}

TEST_F(ScreenDisplay, OnlyTheLastOfTwoInstalledImagesIsKept) {
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    Bitmap second(120, 32, kOpaqueBlack);
    // The lone white pixel in the last corner must reach the display's last corner when stretched,
    // which tells this image from the all-white first one.
    second.at(119, 31) = kOpaqueWhite;
    display->installImage(ScreenImage{second, 120, 32, 1});
    gui.onFrameTick();
    EXPECT_EQ(pixels().at(3, 337), kOpaqueBlack);
    EXPECT_EQ(pixels().at(394, 434), kOpaqueWhite);
    const std::optional<ScreenImage> kept = display->currentImage();
    ASSERT_TRUE(kept.has_value());
    // The kept image is the one handed in, at its own size of 120 by 32, not the stretched picture
    // drawn on the display.
    EXPECT_EQ(kept->bitmap, second);
    EXPECT_EQ(kept->width, 120);
}

TEST_F(ScreenDisplay, AnImageThatCannotBeScaledLeavesTheHint) {
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    display->installImage(ScreenImage{});
    gui.onFrameTick();
    EXPECT_EQ(pixels().at(3, 337), kOpaqueBlack);  // the old image is gone...
    const IRect hint = shownArea();                // ...and the hint is back
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_LE(hint.height(), 24);
}

// Amber is a colour the one-bit LCD never shows: it can only be the note.
int amberPixels(const Bitmap& bitmap, const IRect& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t pixel = bitmap.at(x, y);
            // Adds one where red exceeds blue by more than 80: red 200 with blue 100 counts, while
            // any grey has a difference of zero.
            count += testing::channelOf(pixel, 16) > testing::channelOf(pixel, 0) + 80;
        }
    }
    return count;
}

// The last good screen stays readable under the note, dimmed so it is not
// taken for live; the next screen takes the note away.
TEST_F(ScreenDisplay, AStaleNoteDimsTheLastScreenUntilTheNextOne) {
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    display->showStaleNote("no answer from ttyUSB0");
    gui.onFrameTick();
    const std::uint32_t farFromTheNote = pixels().at(10, 342);
    // White must end up between 61 and 199, darker than a live screen but still legible, and equal
    // red and blue show that the dimming adds no tint.
    EXPECT_LT(testing::channelOf(farFromTheNote, 0), 200);
    EXPECT_GT(testing::channelOf(farFromTheNote, 0), 60);
    EXPECT_EQ(testing::channelOf(farFromTheNote, 16), testing::channelOf(farFromTheNote, 0));
    EXPECT_GT(amberPixels(pixels(), kDisplay), 100);
    EXPECT_EQ(display->staleNote(), "no answer from ttyUSB0");

    // Installing an image is enough to take the note down; no separate call is made for it.
    display->installImage(screenImage(240, 64, kOpaqueWhite));
    gui.onFrameTick();
    EXPECT_EQ(pixels().at(10, 342), kOpaqueWhite);
    EXPECT_EQ(amberPixels(pixels(), kDisplay), 0);
    EXPECT_EQ(display->staleNote(), "");
}

TEST_F(ScreenDisplay, AStaleNoteShowsOverTheHintAndCanBeTakenBack) {
    // No image is installed here, so the note has to appear without a screen to dim.
    display->showStaleNote("pts/3 disconnected, waiting for it");
    gui.onFrameTick();
    EXPECT_GT(amberPixels(pixels(), kDisplay), 100);
    display->showStaleNote("");
    gui.onFrameTick();
    EXPECT_EQ(amberPixels(pixels(), kDisplay), 0);
    EXPECT_FALSE(shownArea().isEmpty());  // the hint, undimmed
}

}  // namespace
}  // namespace tessivane
