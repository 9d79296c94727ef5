// The panel's pictures are decoded once, and only when a scale needs them:
// the double-size picture waits until the panel goes above scale 1 on the
// screen, and every control showing a picture shares its one copy.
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

// The rows above the checkbox hold nothing but the picture: there the back
// buffer must be the shown picture pixel for pixel.
bool backBufferShowsThePicture(const PanelAt& at) {
    const Bitmap& buffer = at.panel.graphics().backBuffer();
    const Bitmap& shown = *at.picture().shownBitmap();
    const int rows = static_cast<int>(300 * shown.height / kPanelPictureRect.height());
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (buffer.at(x, y) != shown.at(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(PanelPictures, TheDoubleSizePictureIsDecodedOnlyAboveScaleOneOnTheScreen) {
    const struct {
        const char* scale;
        double density;
        int doubledDecodes;
        int shown;        // the picture shown as it is; 0 for a resampling
        int hintDecodes;  // the lettered hint, used only at scale 1 on a plain screen
    } cases[] = {
        {"1", 1.0, 0, kPicture, 1},
        {"1.5", 1.0, 1, 0, 0},
        {"2", 1.0, 1, kDoubled, 0},
        {"1", 2.0, 1, kDoubled, 0},
    };
    for (const auto& c : cases) {
        CountedPictures pictures;
        const PanelAt at(pictures, c.scale, c.density);
        const std::string where = std::string("scale ") + c.scale + " on a screen of density " +
                                  std::to_string(c.density);
        EXPECT_EQ(pictures.decodes[kPicture], 1) << where;
        EXPECT_EQ(pictures.decodes[kDoubled], c.doubledDecodes) << where;
        EXPECT_EQ(pictures.decodes[kScreenHintResourceId], c.hintDecodes) << where;
        const Bitmap* shown = at.picture().shownBitmap().get();
        if (c.shown != 0) {
            EXPECT_EQ(shown, pictures.cache.get(c.shown).get()) << where;
        } else {
            EXPECT_NE(shown, pictures.cache.get(kPicture).get()) << where;
            EXPECT_NE(shown, pictures.cache.get(kDoubled).get()) << where;
        }
        EXPECT_TRUE(backBufferShowsThePicture(at)) << where;
    }
}

// Back and forth between the scales: nothing is decoded again, and each
// scale draws its own picture.
TEST(PanelPictures, GoingBetweenScalesDecodesNothingAgainAndDrawsEachScaleRight) {
    CountedPictures pictures;
    PanelAt at(pictures, "1", 1.0);
    const struct {
        const char* scale;
        int width;
    } steps[] = {{"2", 794}, {"1", 397}, {"1.5", 595}, {"2", 794}, {"1", 397}};
    for (const auto& step : steps) {
        at.applyScale(step.scale);
        EXPECT_EQ(at.picture().shownBitmap()->width, step.width) << step.scale;
        EXPECT_TRUE(backBufferShowsThePicture(at)) << step.scale;
    }
    EXPECT_EQ(pictures.decodes,
              (std::map<int, int>{{kPicture, 1}, {kDoubled, 1}, {kScreenHintResourceId, 1}}));
}

// Two panels on the same pictures hold no copies of their own.
TEST(PanelPictures, PanelsOnTheSamePicturesShareTheirPixels) {
    CountedPictures pictures;
    const PanelAt first(pictures, "2", 1.0);
    const PanelAt second(pictures, "2", 1.0);
    EXPECT_EQ(first.picture().bitmap(), second.picture().bitmap());
    EXPECT_EQ(first.picture().shownBitmap(), second.picture().shownBitmap());
    EXPECT_EQ(first.picture().bitmap(), pictures.cache.get(kPicture));
    EXPECT_EQ(first.picture().shownBitmap(), pictures.cache.get(kDoubled));
    EXPECT_EQ(pictures.decodes, (std::map<int, int>{{kPicture, 1}, {kDoubled, 1}}));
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
