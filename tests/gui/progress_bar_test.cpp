// The download progress bar: clamping, fill geometry and colours.
#include <ostream>

#include "tests/gui/panel_fixture.h"

namespace tessivane {
namespace {

using testing::allPixelsAre;
using testing::kPictureArgb;

// Checks the progress bar by setting a percentage, ticking the GUI and reading the pixels back. At
// scale one the bar covers columns 290 to 389 and rows 315 to 319, so one percent is one pixel
// wide. The fill lies on the left, a translucent trough over the picture on the right, and a bar
// at zero leaves the picture bare.
constexpr std::uint32_t kFill = 0xFF1A415F;

// The trough, white at alpha 100 over the picture's colour.
std::uint32_t troughOverPicture() {
    // Each channel is mixed on its own: 155 is 255 - 100, and the added 127 rounds the division to
    // the nearest value. A channel of 51 gives (25500 + 7905 + 127) / 255 = 131.
    auto blend = [](int shift) {
        const int under = (kPictureArgb >> shift) & 0xFF;
        return static_cast<std::uint32_t>((255 * 100 + under * 155 + 127) / 255) << shift;
    };
    return 0xFF000000 | blend(16) | blend(8) | blend(0);
}

struct ProgressCase {
    int given;
    int shown;
    int fillRight;  // 0: no bar at all
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << "setProgress(" << c.given << ")";
}

class ProgressBar : public testing::PanelGui, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressBar, ShowsTheClampedPercentageFilledFromTheLeft) {
    const ProgressCase& c = GetParam();
    gui.onFrameTick();
    progressBar->setProgress(c.given);
    EXPECT_EQ(progressBar->percentage(), c.shown);
    gui.onFrameTick();
    if (c.fillRight == 0) {
        EXPECT_TRUE(allPixelsAre(pixels(), {290, 315, 390, 320}, kPictureArgb));
        return;
    }
    EXPECT_TRUE(allPixelsAre(pixels(), {290, 315, c.fillRight, 320}, kFill));
    // Right edges are exclusive, so at 100 percent this rectangle starts and ends at 390 and holds
    // no pixel.
    EXPECT_TRUE(allPixelsAre(pixels(), {c.fillRight, 315, 390, 320}, troughOverPicture()));
    EXPECT_EQ(pixels().at(290, 314), kPictureArgb);
    EXPECT_EQ(pixels().at(390, 317), kPictureArgb);
}

// Values above 100 are held at 99, while exactly 100 fills the bar: 150 ends at 290 + 99 = 389.
INSTANTIATE_TEST_SUITE_P(Percentages, ProgressBar,
                         ::testing::Values(ProgressCase{50, 50, 340}, ProgressCase{150, 99, 389},
                                           ProgressCase{101, 99, 389}, ProgressCase{100, 100, 390},
                                           ProgressCase{1, 1, 291}, ProgressCase{0, 0, 0},
                                           ProgressCase{-5, 0, 0}));

class ProgressBarTicks : public testing::PanelGui {};

TEST_F(ProgressBarTicks, DrawnOnTwoTicksAndHiddenAgainAtZero) {
    gui.onFrameTick();
    progressBar->setProgress(30);
    EXPECT_FALSE(gui.onFrameTick().isEmpty());
    // One change is drawn on two ticks running; the third finds nothing left to draw.
    EXPECT_FALSE(gui.onFrameTick().isEmpty());
    EXPECT_TRUE(gui.onFrameTick().isEmpty());

    progressBar->setProgress(0);
    gui.onFrameTick();
    EXPECT_TRUE(allPixelsAre(pixels(), {290, 315, 390, 320}, kPictureArgb));
}

TEST_F(ProgressBarTicks, TheUnfilledPartScalesWithTheGui) {
    gui.resizeWindow(794, 880);
    gui.rescale(2.0);
    progressBar->setProgress(50);
    gui.onFrameTick();
    EXPECT_TRUE(allPixelsAre(pixels(), {580, 630, 680, 640}, kFill));
    EXPECT_TRUE(allPixelsAre(pixels(), {680, 630, 780, 640}, troughOverPicture()));
}

}  // namespace
}  // namespace tessivane
