// The panel's picture is decoded only for a paint that needs more of it than
// the patches under its controls: the double-size picture whenever the panel
// is above scale 1 on the screen, and neither is held between paints.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    PictureDecoder decoder{[this](int id) {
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
          panel(PanelActions{}, std::make_unique<TextScaleStore>(storedScale), pictures.decoder) {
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
        int hintDecodes;  // the lettered hints, used only at scale 1 and 2 on a plain screen
        int hint2xDecodes;
    } cases[] = {
        {"1", 1.0, 1, 0, 1, 0},
        {"1.5", 1.0, 0, 1, 0, 0},
        {"2", 1.0, 0, 1, 0, 1},
        {"1", 2.0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CountedPictures pictures;
        const PanelAt at(pictures, c.scale, c.density);
        const std::string where = std::string("scale ") + c.scale + " on a screen of density " +
                                  std::to_string(c.density);
        EXPECT_EQ(pictures.decodes[kPicture], c.pictureDecodes) << where;
        EXPECT_EQ(pictures.decodes[kDoubled], c.doubledDecodes) << where;
        EXPECT_EQ(pictures.decodes[kScreenHintResourceId], c.hintDecodes) << where;
        EXPECT_EQ(pictures.decodes[kScreenHint2xResourceId], c.hint2xDecodes) << where;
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
// Only the LCD's hint, shown until the first screen arrives, is decoded again
// for a redraw of the LCD: it is small, and holding it would cost more than
// the patches of the whole picture.
TEST(PanelPictures, RedrawingOneControlDecodesNothingOfThePicture) {
    for (const char* scale : {"1", "1.5", "2"}) {
        CountedPictures pictures;
        PanelAt at(pictures, scale, 1.0);
        IGraphics& graphics = at.panel.graphics();
        const Bitmap whole = graphics.backBuffer();
        const auto pictureDecodes = [&] {
            return std::pair{pictures.decodes[kPicture], pictures.decodes[kDoubled]};
        };
        const auto decoded = pictureDecodes();
        for (int index = kPictureControl + 1; index < graphics.controlCount(); ++index) {
            graphics.controlAt(index)->markDirty();
            graphics.onFrameTick();
        }
        EXPECT_EQ(pictureDecodes(), decoded) << scale;
        EXPECT_TRUE(graphics.backBuffer() == whole) << scale;
    }
}

TEST(PictureDecoder, APictureThatDoesNotDecodeIsEmptyAndIsTriedAgainWhenAskedAgain) {
    int decodes = 0;
    const PictureDecoder decoder([&decodes](int) {
        ++decodes;
        return std::optional<Bitmap>();
    });
    for (int ask = 1; ask <= 2; ++ask) {
        const SharedBitmap picture = decoder.decode(9);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isEmpty());
        EXPECT_EQ(decodes, ask);
    }
}

}  // namespace
}  // namespace tessivane
