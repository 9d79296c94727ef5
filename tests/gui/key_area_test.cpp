// The key areas on the built panel, driven through the graphics object's
// mouse routing and frame ticks: which keys reach the panel's press, when,
// and how the areas light up.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/invisible_switch.h"
#include "tests/gui/built_panel_fixture.h"

namespace tessivane {
namespace {

using testing::AreaLook;
using testing::BuiltPanel;
using testing::BuiltPanelBase;
using testing::centreX;
using testing::centreY;
using Keys = std::vector<int>;

// Sends mouse events and frame ticks to the built panel's graphics object, then compares the
// recorded presses and the painted look of each area with what the layout table says. Three
// parameterised suites run over rows of kKeyAreas: all of them, the plain ones and the hold ones.
// The fixed-coordinate tests after them cover edges, releases elsewhere, repeated holds and
// highlighting. Time passes here only through frame ticks, so holds and flashes are counted in
// ticks, and a change of look is read back after the tick that paints it.
constexpr int kHoldFrames = IInvisibleSwitchControlWithHold::kHoldFrames;
// The centre of the Program area {99, 53, 156, 84}, rounded down: (99 + 156) / 2 = 127 and (53 +
// 84) / 2 = 68. It is a hold area: key 7 when released early, key 8 once held.
constexpr int kProgramX = 127;
constexpr int kProgramY = 68;

std::vector<KeyArea> areasOfKind(KeyAreaKind kind) {
    std::vector<KeyArea> areas;
    for (const KeyArea& area : kKeyAreas) {
        if (area.kind == kind) {
            areas.push_back(area);
        }
    }
    return areas;
}

// gtest needs test names that are unique within a suite and made of letters, digits and
// underscores, so the key names in the table have to keep to that. Unique press indices keep the
// names apart.
std::string nameOf(const ::testing::TestParamInfo<KeyArea>& info) {
    return std::string(kKeyTable[info.param.pressIndex].name);
}

// `::testing` is gtest, while plain `testing::` in this namespace is tessivane::testing.
// TestWithParam supplies the gtest fixture and BuiltPanelBase the panel.
class EveryKeyArea : public BuiltPanelBase, public ::testing::TestWithParam<KeyArea> {
  protected:
    // gtest sets the parameter before it constructs the fixture, so GetParam() is usable in an
    // initialiser. The area must stay declared before x and y, which are computed from it.
    const KeyArea& area = GetParam();
    const int x = centreX(area.rect);
    const int y = centreY(area.rect);
};
// Separate suite names let plain and hold areas be instantiated with different rows while sharing
// the members above.
class EveryPlainArea : public EveryKeyArea {};
class EveryHoldArea : public EveryKeyArea {};

// --- every area: a click presses exactly its key ---------------------------------

TEST_P(EveryKeyArea, AClickAtItsCentrePressesExactlyItsKey) {
    click(x, y);
    // Comparing the whole list also catches a second press or one from a neighbouring area.
    EXPECT_EQ(presses(), Keys{area.pressIndex});
}

TEST_P(EveryKeyArea, ItsRightAndBottomEdgesAreOutsideIt) {
    const IRect& r = area.rect;
    // Rectangles are half-open. For {99, 186, 156, 217} the clicks at (156, 216) and (99, 217)
    // miss, and (155, 216) below hits. The misses also need no other area to begin at those
    // points.
    click(r.right, r.bottom - 1);
    click(r.left, r.bottom);
    EXPECT_EQ(presses(), Keys{});
    click(r.right - 1, r.bottom - 1);
    EXPECT_EQ(presses(), Keys{area.pressIndex});
}

// A press made elsewhere shows on the area for a fixed number of frames and
// repaints nothing but the area.
TEST_P(EveryKeyArea, AFlashLightsOnlyItsAreaForTheFlashFramesThenEnds) {
    // Takes the first paint of the whole panel out of the way, so that the ticks below return only
    // what the flash repaints.
    gui->onFrameTick();
    panel.flashKey(area.pressIndex);
    for (int frame = 1; frame <= kKeyFlashFrames; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(gui->onFrameTick(), area.rect);
        EXPECT_EQ(lookOf(area.rect), AreaLook::Highlighted);
    }
    // One repaint more than the flash has frames: this tick puts the plain picture back, and the
    // one after it has nothing left to draw.
    EXPECT_EQ(gui->onFrameTick(), area.rect);
    EXPECT_EQ(lookOf(area.rect), AreaLook::Plain);
    EXPECT_TRUE(gui->onFrameTick().isEmpty()) << "the flash keeps the GUI busy";
    EXPECT_EQ(presses(), Keys{}) << "a flash only shows a press";
}

INSTANTIATE_TEST_SUITE_P(KeyTable, EveryKeyArea, ::testing::ValuesIn(kKeyAreas), nameOf);

// --- plain areas press at the button's down ----------------------------------------

TEST_P(EveryPlainArea, PressesOnceWhenTheButtonGoesDownAndNotAtTheRelease) {
    gui->onMouseDown(x, y, MouseButton::Left);
    EXPECT_EQ(presses(), Keys{area.pressIndex});
    frameTicks(kHoldFrames + 5);  // a plain key has no hold
    gui->onMouseUp(x, y);
    EXPECT_EQ(presses(), Keys{area.pressIndex});
}

TEST_P(EveryPlainArea, TheSecondClickOfADoubleClickPressesAgainAtOnce) {
    click(x, y);
    // The double click takes the place of the second button-down, and a plain area presses on it
    // without waiting for the release.
    gui->onMouseDoubleClick(x, y);
    EXPECT_EQ(presses(), (Keys{area.pressIndex, area.pressIndex}));
    gui->onMouseUp(x, y);
    EXPECT_EQ(presses(), (Keys{area.pressIndex, area.pressIndex}));
}

INSTANTIATE_TEST_SUITE_P(KeyTable, EveryPlainArea,
                         ::testing::ValuesIn(areasOfKind(KeyAreaKind::Plain)), nameOf);

// --- hold areas press at the release, or their hold key once held -------------------

TEST_P(EveryHoldArea, PressesItsKeyAtTheReleaseBeforeTheHold) {
    gui->onMouseDown(x, y, MouseButton::Left);
    EXPECT_EQ(presses(), Keys{});
    // One tick short of the hold, so the release still counts as a short press.
    frameTicks(kHoldFrames - 1);
    EXPECT_EQ(presses(), Keys{});
    gui->onMouseUp(x, y);
    EXPECT_EQ(presses(), Keys{area.pressIndex});
    // A hold count still running after the release would press the hold key within these ticks.
    frameTicks(kHoldFrames);
    EXPECT_EQ(presses(), Keys{area.pressIndex});
}

TEST_P(EveryHoldArea, PressesItsHoldKeyAfterTheHoldFramesAndNothingAtTheRelease) {
    gui->onMouseDown(x, y, MouseButton::Left);
    frameTicks(kHoldFrames - 1);
    EXPECT_EQ(presses(), Keys{});
    // The tick that completes kHoldFrames presses the hold key by itself, with the button still
    // down.
    frameTicks(1);
    EXPECT_EQ(presses(), Keys{area.holdIndex});
    frameTicks(30);  // still down: nothing more
    gui->onMouseUp(x, y);
    EXPECT_EQ(presses(), Keys{area.holdIndex});
}

TEST_P(EveryHoldArea, EachClickOfADoubleClickPressesAtItsRelease) {
    click(x, y);
    gui->onMouseDoubleClick(x, y);
    // The second button-down may be the start of a hold, so it adds no press until its release.
    EXPECT_EQ(presses(), Keys{area.pressIndex});
    gui->onMouseUp(x, y);
    EXPECT_EQ(presses(), (Keys{area.pressIndex, area.pressIndex}));
}

INSTANTIATE_TEST_SUITE_P(KeyTable, EveryHoldArea,
                         ::testing::ValuesIn(areasOfKind(KeyAreaKind::Hold)), nameOf);

// --- clicks ------------------------------------------------------------------------

TEST_F(BuiltPanel, TheUpAreaEndsBeforeItsRightEdge) {
    // The Up area is {99, 186, 156, 217}: x = 156 is the first column outside it, 155 the last one
    // inside, and y = 186 its top row.
    click(156, 186);
    EXPECT_EQ(presses(), Keys{});
    click(155, 186);
    EXPECT_EQ(presses(), Keys{3});
}

TEST_F(BuiltPanel, AClickOutsideEveryAreaPressesNothing) {
    // Only the first element spells out std::pair; the type of the list is deduced from it and the
    // others convert. The last point lies below the LCD, which ends at 435, but still inside the
    // GUI.
    for (const auto& [x, y] : {std::pair{5, 5}, {170, 200}, {120, 47}, {60, 320}, {200, 437}}) {
        click(x, y);
    }
    EXPECT_EQ(presses(), Keys{});
    EXPECT_EQ(recorded.screenRequests + recorded.switches, 0);
}

TEST_F(BuiltPanel, ARightButtonPressesLikeALeftOne) {
    click(127, 201, MouseButton::Right);  // Up: plain
    click(62, 289, MouseButton::Right);   // SoftKey1: hold
    // Own key 16 and not its hold key 17: a right click on a hold area is a short press too.
    EXPECT_EQ(presses(), (Keys{3, 16}));
}

TEST_F(BuiltPanel, AReleaseOffTheAreaStillReleasesIt) {
    gui->onMouseDown(127, 201, MouseButton::Left);  // Up
    // The release belongs to the control that took the button-down, so the key under the pointer
    // is not pressed. In the same way Program, a hold area, still presses 7 when released off the
    // keys.
    gui->onMouseUp(300, 40);                        // over the Three key
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    gui->onMouseUp(5, 5);  // off the panel's keys
    EXPECT_EQ(presses(), (Keys{3, 7}));
    EXPECT_EQ(gui->controlAt(kFirstKeyAreaControl)->value(), 0.0);
}

// --- holding --------------------------------------------------------------------------

TEST_F(BuiltPanel, AfterAHoldTheAreaKeepsItsOwnKey) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(25);
    gui->onMouseUp(kProgramX, kProgramY);
    auto* program = gui->controlAs<KeyAreaControl>(kFirstKeyAreaControl + 5);
    ASSERT_NE(program, nullptr);
    // The hold has pressed 8. Neither index may stay there, or the control would no longer stand
    // for its own key.
    EXPECT_EQ(program->paramIndex(), 7);
    EXPECT_EQ(program->pressIndex(), 7);
}

TEST_F(BuiltPanel, AfterAHoldTheNextClickIsAShortPressAgain) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(25);
    gui->onMouseUp(kProgramX, kProgramY);

    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    // Three frames are far short of a hold, unless the count went on from the 25 before.
    frameTicks(3);
    gui->onMouseUp(kProgramX, kProgramY);
    EXPECT_EQ(presses(), (Keys{8, 7}));
}

// A busy GUI thread may take the button's down and up before its next frame.
TEST_F(BuiltPanel, AfterAHoldAClickEndedBeforeAnyFrameIsAShortPress) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(25);
    gui->onMouseUp(kProgramX, kProgramY);

    // No tick runs between the hold's release and this click, so clearing the finished hold must
    // not wait for a frame.
    click(kProgramX, kProgramY);
    EXPECT_EQ(presses(), (Keys{8, 7}));
}

TEST_F(BuiltPanel, HoldingTwoAreasOneAfterTheOtherPressesBothHoldKeys) {
    for (const auto& [x, y] : {std::pair{kProgramX, kProgramY}, {62, 289}}) {
        gui->onMouseDown(x, y, MouseButton::Left);
        frameTicks(kHoldFrames);
        gui->onMouseUp(x, y);
    }
    EXPECT_EQ(presses(), (Keys{8, 17}));
}

// --- highlight ------------------------------------------------------------------------

class Highlight : public BuiltPanel {
  protected:
    // The tests that expect an empty repaint rely on this tick having used up the first full
    // paint.
    Highlight() { gui->onFrameTick(); }  // the whole panel drawn once
    std::uint32_t shown(int x, int y) const { return gui->backBuffer().at(x, y); }
    std::uint32_t pictured(int x, int y) const { return picture().at(x, y); }
};

// These two repeat rows of the layout table and have to change with it.
constexpr IRect kUpArea{99, 186, 156, 217};
constexpr IRect kProgramArea{99, 53, 156, 84};

TEST_F(Highlight, AShownParameterHighlightsAPlainAreaUntilItIsShownOff) {
    ASSERT_EQ(lookOf(kUpArea), AreaLook::Plain);
    gui->showParameter(3, 1.0);
    gui->onFrameTick();
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Highlighted);
    EXPECT_EQ(shown(156, 201), pictured(156, 201)) << "outside the area";

    gui->showParameter(3, 0.0);
    gui->onFrameTick();
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Plain);
    EXPECT_EQ(presses(), Keys{}) << "showing presses nothing";
}

TEST_F(Highlight, AShownParameterDoesNotHighlightAHoldArea) {
    // A hold area lights while it is held down, not from the value of its parameter.
    gui->showParameter(7, 1.0);
    gui->onFrameTick();
    EXPECT_EQ(lookOf(kProgramArea), AreaLook::Plain);
}

TEST_F(Highlight, AHeldAreaIsHighlightedUntilTheHoldIsPressed) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(24);
    EXPECT_EQ(lookOf(kProgramArea), AreaLook::Highlighted);
    frameTicks(2);  // the 25th frame presses, the next one shows the key plain
    EXPECT_EQ(lookOf(kProgramArea), AreaLook::Plain);
}

TEST_F(Highlight, AReleasedHoldAreaGoesDarkOnTheNextFrame) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(3);
    gui->onMouseUp(kProgramX, kProgramY);
    gui->onFrameTick();
    EXPECT_EQ(lookOf(kProgramArea), AreaLook::Plain);
}

TEST_F(Highlight, APressedPlainAreaIsHighlightedUntilTheRelease) {
    gui->onMouseDown(62, 236, MouseButton::Left);  // Left
    gui->onFrameTick();
    // One pixel at the middle of the Left key is enough: it must be the highlighted form of the
    // picture's pixel, and exactly the picture's own again after the release.
    EXPECT_TRUE(testing::isHighlightOf(shown(62, 236), pictured(62, 236)));
    gui->onMouseUp(62, 236);
    gui->onFrameTick();
    EXPECT_EQ(shown(62, 236), pictured(62, 236));
}

TEST_F(Highlight, AFlashEndingWhileTheKeyIsDownLeavesItHighlighted) {
    gui->onMouseDown(127, 201, MouseButton::Left);  // Up
    panel.flashKey(3);
    // Runs past the flash and the tick that ends it. The end of a flash must not clear the
    // highlight the button still holds.
    frameTicks(kKeyFlashFrames + 2);
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Highlighted);
    gui->onMouseUp(127, 201);
    gui->onFrameTick();
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Plain);
}

TEST_F(Highlight, AFlashDuringAFlashLastsItsFullFramesAgain) {
    panel.flashKey(3);
    frameTicks(kKeyFlashFrames - 1);
    // Restarts the count with one frame left. With a flash of N frames the area stays lit for N -
    // 1 + N ticks, and the next tick shows it plain.
    panel.flashKey(3);
    frameTicks(kKeyFlashFrames);
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Highlighted);
    frameTicks(1);
    EXPECT_EQ(lookOf(kUpArea), AreaLook::Plain);
}

// The parameters that carry no key, and numbers past the table, have no area.
TEST_F(Highlight, AFlashOfANumberWithoutAKeyDrawsNothing) {
    // One below the table, the two parameters without a key, and the first number past the end.
    for (int key : {-1, 0, 1, kParameterCount}) {
        panel.flashKey(key);
        EXPECT_TRUE(gui->onFrameTick().isEmpty()) << key;
    }
}

}  // namespace
}  // namespace tessivane
