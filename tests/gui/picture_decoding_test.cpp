// The panel's picture is decoded only for a paint that needs more of it than
// the patches under its controls: the double-size picture whenever the panel
// is above scale 1 on the screen, and neither is held between paints.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/bitmap_cache.h"
#include "gui/load_bitmap.h"
#include "gui/panel.h"
#include "gui/panel_layout.h"
#include "platform/plug/background_controls.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/igui_resize.h"
#include "resources/embedded_resources.h"

namespace tessivane {
namespace {

constexpr int kPicture = kPanelPictureResourceId;
constexpr int kDoubled = kPanelPicture2xResourceId;

// The built-in pictures, decoded through a counter.
struct CountedPictures {
    std::map<int, int> decodes;
    BitmapCache cache{[this](int id) {
        ++decodes[id];
        return decodePngResource(id);
    }};
};

// Whatever text is stored; the panel reads it when built and whenever it
// applies the stored scale again.
class TextScaleStore : public GuiScaleStore {
  public:
    explicit TextScaleStore(std::string& text) : text_(text) {}
    std::optional<std::string> loadScaleText() override { return text_; }
    void saveScale(double scale) override { text_ = formatGuiScale(scale); }

  private:
    std::string& text_;
};

// A panel on counted pictures that starts at `scale` on a screen of `density`.
struct PanelAt {
    PanelAt(CountedPictures& pictures, const std::string& scale, double density)
        : storedScale(scale),
          panel(PanelActions{}, std::make_unique<TextScaleStore>(storedScale), pictures.cache) {
        panel.graphics().setDeviceScale(density);
        applyScale(scale);
    }
    void applyScale(const std::string& scale) {
        storedScale = scale;
        panel.graphics().guiResize()->applyScaleAgain();
        panel.graphics().onFrameTick();
    }
    const IBitmapControl& picture() const {
        return *panel.graphics().controlAs<IBitmapControl>(kPictureControl);
    }

    std::string storedScale;
    Panel panel;
};

// The picture as the screen should show it at `scale` on a screen of
// `density`, decoded here on its own.
Bitmap expectedPicture(double scale, double density) {
    const double onScreen = scale * density;
    const Bitmap doubled = *decodePngResource(kDoubled);
    if (onScreen == 1.0) {
        return *decodePngResource(kPicture);
    }
    if (onScreen == 2.0) {
        return doubled;
    }
    return scaleBitmap(doubled, static_cast<int>(kPanelPictureRect.width() * onScreen),
                       static_cast<int>(kPanelPictureRect.height() * onScreen));
}

// The rows above the checkbox hold nothing but the picture: there the back
// buffer must be the picture pixel for pixel.
bool backBufferShowsThePicture(const PanelAt& at, const Bitmap& expected) {
    const Bitmap& buffer = at.panel.graphics().backBuffer();
    const int rows = static_cast<int>(300 * expected.height / kPanelPictureRect.height());
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (buffer.at(x, y) != expected.at(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// One picture is decoded for a whole paint, the double-size one whenever the
// screen shows more than one pixel per picture pixel, and neither is held
// afterwards: only the patches under the controls stay.
TEST(PanelPictures, AWholePaintDecodesThePictureTheScreenNeedsAndHoldsOnlyPatches) {
    const struct {
        const char* scale;
        double density;
        int pictureDecodes;
        int doubledDecodes;
        int hintDecodes;  // the lettered hint, used only at scale 1 on a plain screen
    } cases[] = {
        {"1", 1.0, 1, 0, 1},
        {"1.5", 1.0, 0, 1, 0},
        {"2", 1.0, 0, 1, 0},
        {"1", 2.0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        CountedPictures pictures;
        const PanelAt at(pictures, c.scale, c.density);
        const std::string where = std::string("scale ") + c.scale + " on a screen of density " +
                                  std::to_string(c.density);
        EXPECT_EQ(pictures.decodes[kPicture], c.pictureDecodes) << where;
        EXPECT_EQ(pictures.decodes[kDoubled], c.doubledDecodes) << where;
        EXPECT_EQ(pictures.decodes[kScreenHintResourceId], c.hintDecodes) << where;
        EXPECT_EQ(at.picture().shownBitmap(), nullptr) << where;
        const Bitmap expected = expectedPicture(std::stod(c.scale), c.density);
        EXPECT_LT(at.picture().patchBytes(), expected.pixels.size() * 4 / 2) << where;
        EXPECT_TRUE(backBufferShowsThePicture(at, expected)) << where;
    }
}

// Back and forth between the scales: each change is one whole paint, which
// decodes once, and each scale draws its own picture.
TEST(PanelPictures, EachScaleChangeDecodesOnceAndDrawsThatScaleRight) {
    CountedPictures pictures;
    PanelAt at(pictures, "1", 1.0);
    const struct {
        const char* scale;
        int pictureDecodes;  // in all, after the change
        int doubledDecodes;
    } steps[] = {{"2", 1, 1}, {"1", 2, 1}, {"1.5", 2, 2}, {"2", 2, 3}, {"1", 3, 3}};
    for (const auto& step : steps) {
        at.applyScale(step.scale);
        EXPECT_EQ(pictures.decodes[kPicture], step.pictureDecodes) << step.scale;
        EXPECT_EQ(pictures.decodes[kDoubled], step.doubledDecodes) << step.scale;
        EXPECT_TRUE(backBufferShowsThePicture(at, expectedPicture(std::stod(step.scale), 1.0)))
            << step.scale;
    }
}

// A control redrawn on its own finds the picture beneath it in the patches:
// nothing is decoded, and the pixels are those of a whole paint.
TEST(PanelPictures, RedrawingOneControlDecodesNothing) {
    for (const char* scale : {"1", "1.5", "2"}) {
        CountedPictures pictures;
        PanelAt at(pictures, scale, 1.0);
        IGraphics& graphics = at.panel.graphics();
        const Bitmap whole = graphics.backBuffer();
        const std::map<int, int> decoded = pictures.decodes;
        for (int index = kPictureControl + 1; index < graphics.controlCount(); ++index) {
            graphics.controlAt(index)->markDirty();
            graphics.onFrameTick();
        }
        EXPECT_EQ(pictures.decodes, decoded) << scale;
        EXPECT_TRUE(graphics.backBuffer() == whole) << scale;
    }
}

// --- the cache itself ---------------------------------------------------------------

// Threads asking for the same picture at once get one decoding between them.
TEST(BitmapCache, EachPictureIsDecodedOnceForEveryThreadThatAsks) {
    std::map<int, int> decodes;
    BitmapCache cache([&decodes](int id) {
        ++decodes[id];
        return std::optional<Bitmap>(Bitmap(id, 1));
    });
    std::vector<SharedBitmap> got(4);
    std::vector<std::thread> threads;
    for (SharedBitmap& slot : got) {
        threads.emplace_back([&cache, &slot] { slot = cache.get(3); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const SharedBitmap& bitmap : got) {
        EXPECT_EQ(bitmap, got.front());
    }
    EXPECT_EQ(got.front()->width, 3);
    EXPECT_NE(cache.get(5), got.front());
    EXPECT_EQ(decodes, (std::map<int, int>{{3, 1}, {5, 1}}));
}

TEST(BitmapCache, APictureThatDoesNotDecodeIsEmptyAndNotTriedAgain) {
    int decodes = 0;
    BitmapCache cache([&decodes](int) {
        ++decodes;
        return std::optional<Bitmap>();
    });
    ASSERT_NE(cache.get(9), nullptr);
    EXPECT_TRUE(cache.get(9)->isEmpty());
    EXPECT_EQ(decodes, 1);
}

}  // namespace
}  // namespace tessivane
