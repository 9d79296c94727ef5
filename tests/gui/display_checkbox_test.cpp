// The screen-update checkbox: switching, resizing the GUI, drawing.
#include "tests/gui/panel_fixture.h"

namespace tessivane {
namespace {

using testing::allPixelsAre;
using testing::kPictureArgb;
using Sizes = std::vector<std::pair<int, int>>;

// Adds to the panel fixture a record of what the checkbox reports through its hook.
class Checkbox : public testing::PanelGui {
  protected:
    Checkbox() {
        checkbox->setScreenUpdateHook([this](bool on) { hookCalls.push_back(on); });
    }
    // The new state at each switch, oldest first.
    std::vector<bool> hookCalls;
};

// Switching off takes away the display's 440 - 334 = 106 rows and leaves the width alone. The host
// must be asked for each size once, and the hook must get the state after the switch.
TEST_F(Checkbox, AClickSwitchesScreenUpdatesAndResizesTheGui) {
    EXPECT_TRUE(checkbox->isScreenUpdateOn());
    click(15, 316);
    EXPECT_FALSE(checkbox->isScreenUpdateOn());
    EXPECT_EQ(gui.width(), 397);
    EXPECT_EQ(gui.height(), 334);
    click(15, 316);
    EXPECT_TRUE(checkbox->isScreenUpdateOn());
    EXPECT_EQ(hostSizes, (Sizes{{397, 334}, {397, 440}}));
    EXPECT_EQ(hookCalls, (std::vector<bool>{false, true}));
}

// The box runs from 11, 312 up to but not including 21, 322, so each of these points misses it by
// a single pixel, one on each side.
TEST_F(Checkbox, ClicksBesideTheBoxChangeNothing) {
    for (auto [x, y] : {std::pair{21, 316}, {10, 316}, {15, 322}, {15, 311}}) {
        click(x, y);
    }
    EXPECT_TRUE(checkbox->isScreenUpdateOn());
    EXPECT_TRUE(hostSizes.empty());
    // The box test does not lean on the hit rectangle.
    checkbox->onPress(21, 316, MouseButton::Left);
    EXPECT_TRUE(checkbox->isScreenUpdateOn());
}

// The second press of a double click counts as a click of its own, so the state ends where it
// began after two resizes.
TEST_F(Checkbox, ADoubleClickSwitchesTwice) {
    doubleClick(15, 316);
    EXPECT_TRUE(checkbox->isScreenUpdateOn());
    EXPECT_EQ(hostSizes, (Sizes{{397, 334}, {397, 440}}));
}

TEST_F(Checkbox, AtScaleTwoTheBoxAndTheGuiSizeDouble) {
    gui.resizeWindow(794, 880);
    gui.rescale(2.0);
    // Drops what the scaling itself may have asked of the host, so that only the two clicks are
    // compared.
    hostSizes.clear();
    EXPECT_EQ(checkbox->box(), (IRect{22, 624, 42, 644}));
    click(30, 630);
    click(30, 630);
    EXPECT_EQ(hostSizes, (Sizes{{794, 668}, {794, 880}}));
}

// The frame is drawn one pixel outside the 11 to 21 by 312 to 322 box, at columns 10 and 21 and
// rows 311 and 322. The mark lies two pixels inside it, from 13, 314 to 19, 320.
TEST_F(Checkbox, DrawsFrameFaceAndMark) {
    gui.onFrameTick();
    const Bitmap& p = pixels();
    for (auto [x, y] :
         {std::pair{10, 311}, {21, 311}, {10, 322}, {21, 322}, {15, 311}, {10, 316}}) {
        EXPECT_EQ(p.at(x, y), 0xFF000000u) << x << "," << y;
    }
    // One pixel beyond the frame the picture must still show.
    EXPECT_EQ(p.at(9, 316), kPictureArgb);
    EXPECT_EQ(p.at(22, 316), kPictureArgb);
    EXPECT_EQ(p.at(15, 323), kPictureArgb);
    EXPECT_EQ(p.at(11, 312), 0xFFC8C8C8u);
    EXPECT_EQ(p.at(12, 319), 0xFFC8C8C8u);
    EXPECT_EQ(p.at(19, 320), 0xFFC8C8C8u);
    EXPECT_TRUE(allPixelsAre(p, {13, 314, 19, 320}, 0xFF7F7F7F));

    // Without the mark the whole box is face colour, while the frame stays. The change reaches the
    // pixels with the next frame tick.
    checkbox->setScreenUpdate(false);
    gui.onFrameTick();
    EXPECT_TRUE(allPixelsAre(pixels(), {11, 312, 21, 322}, 0xFFC8C8C8));
    EXPECT_EQ(pixels().at(10, 311), 0xFF000000u);
}

}  // namespace
}  // namespace tessivane
