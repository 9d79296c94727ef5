// The key areas on the built panel, driven through the graphics object's
// mouse routing and frame ticks, reaching a real controller.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "gui/load_bitmap.h"
#include "tests/gui/built_panel_fixture.h"
#include "tests/gui/expected_key_areas.h"

namespace tessivane {
namespace {

using testing::BuiltPanel;
using testing::BuiltPanelBase;
using testing::ExpectedKeyArea;
using testing::kExpectedKeyAreas;
using testing::Reports;

constexpr int kProgramX = 127;
constexpr int kProgramY = 68;

// --- every area: a click presses exactly its key ---------------------------------

class EveryKeyArea : public BuiltPanelBase, public ::testing::TestWithParam<ExpectedKeyArea> {};

TEST_P(EveryKeyArea, AClickAtItsCentrePressesExactlyItsKey) {
    const ExpectedKeyArea& area = GetParam();
    gui->onMouseDown(area.centreX(), area.centreY(), MouseButton::Left);
    if (area.isHold()) {
        // Held, not yet pressed: the release or the hold decides.
        EXPECT_EQ(controller->reports, (Reports{{area.pressIndex, 0.0}}));
        EXPECT_TRUE(pendingKeys().empty());
    } else {
        EXPECT_EQ(controller->reports, (Reports{{area.pressIndex, 1.0}}));
        EXPECT_EQ(pendingKeys(), (std::vector<int>{area.pressIndex}));
    }

    controller->reports.clear();
    gui->onMouseUp(area.centreX(), area.centreY());
    const Reports release = area.isHold() ? Reports{{area.pressIndex, 1.0}, {area.pressIndex, 0.0}}
                                          : Reports{{area.pressIndex, 0.0}};
    EXPECT_EQ(controller->reports, release);
    EXPECT_EQ(pendingKeys(), (std::vector<int>{area.pressIndex}));
}

TEST_P(EveryKeyArea, ItsRightAndBottomEdgesAreOutsideIt) {
    const ExpectedKeyArea& area = GetParam();
    const IRect& r = area.rect;
    click(r.right, r.bottom - 1);
    click(r.left, r.bottom);
    EXPECT_EQ(pendingKeys(), std::vector<int>{});
    click(r.right - 1, r.bottom - 1);
    EXPECT_EQ(pendingKeys(), (std::vector<int>{area.pressIndex}));
}

INSTANTIATE_TEST_SUITE_P(KeyTable, EveryKeyArea, ::testing::ValuesIn(kExpectedKeyAreas),
                         [](const auto& info) { return std::string(info.param.name); });

// --- clicks ------------------------------------------------------------------------

TEST_F(BuiltPanel, TheUpAreaEndsBeforeItsRightEdge) {
    click(156, 186);
    EXPECT_TRUE(controller->reports.empty());
    click(155, 186);
    EXPECT_EQ(controller->reports, (Reports{{3, 1.0}, {3, 0.0}}));
}

TEST_F(BuiltPanel, AClickOutsideEveryAreaReportsNothing) {
    for (const auto& [x, y] : {std::pair{5, 5}, {170, 200}, {120, 47}, {60, 320}, {200, 437}}) {
        click(x, y);
    }
    EXPECT_TRUE(controller->reports.empty());
    EXPECT_TRUE(pendingKeys().empty());
}

TEST_F(BuiltPanel, ARightButtonPressesLikeALeftOne) {
    click(127, 201, MouseButton::Right);  // Up: plain
    click(62, 289, MouseButton::Right);   // SoftKey1: hold
    EXPECT_EQ(controller->reports, (Reports{{3, 1.0}, {3, 0.0}, {16, 0.0}, {16, 1.0}, {16, 0.0}}));
}

TEST_F(BuiltPanel, AReleaseOffTheAreaStillReleasesIt) {
    gui->onMouseDown(127, 201, MouseButton::Left);  // Up
    gui->onMouseUp(300, 40);                        // over the Three key
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    gui->onMouseUp(5, 5);  // off the panel's keys
    EXPECT_EQ(controller->reports, (Reports{{3, 1.0}, {3, 0.0}, {7, 0.0}, {7, 1.0}, {7, 0.0}}));
    EXPECT_EQ(gui->controlAt(5)->value(), 0.0);
}

TEST_F(BuiltPanel, ADoubleClickOnAPlainAreaIsTwoPresses) {
    doubleClick(127, 201);
    EXPECT_EQ(controller->reports, (Reports{{3, 1.0}, {3, 0.0}, {3, 1.0}, {3, 0.0}}));
}

TEST_F(BuiltPanel, ADoubleClickOnAHoldAreaIsTwoShortPresses) {
    doubleClick(kProgramX, kProgramY);
    EXPECT_EQ(controller->reports,
              (Reports{{7, 0.0}, {7, 1.0}, {7, 0.0}, {7, 0.0}, {7, 1.0}, {7, 0.0}}));
    EXPECT_EQ(pendingKeys(), (std::vector<int>{7, 7}));  // two presses, two messages
}

// --- holding --------------------------------------------------------------------------

TEST_F(BuiltPanel, HoldingProgramFor25FramesPressesProgramHoldAndTheReleaseNothing) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(24);
    EXPECT_EQ(controller->reports, (Reports{{7, 0.0}}));

    frameTicks(1);
    EXPECT_EQ(controller->reports, (Reports{{7, 0.0}, {8, 1.0}, {8, 0.0}}));
    EXPECT_EQ(pendingKeys(), (std::vector<int>{8}));
    EXPECT_EQ(gui->controlAt(10)->paramIndex(), 7) << "the press index is restored";

    frameTicks(30);  // still down: nothing more
    gui->onMouseUp(kProgramX, kProgramY);
    EXPECT_EQ(controller->reports, (Reports{{7, 0.0}, {8, 1.0}, {8, 0.0}}));
    EXPECT_EQ(pendingKeys(), (std::vector<int>{8}));
}

TEST_F(BuiltPanel, ReleasingProgramBeforeTheHoldPressesProgram) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(24);
    gui->onMouseUp(kProgramX, kProgramY);
    frameTicks(5);
    EXPECT_EQ(controller->reports, (Reports{{7, 0.0}, {7, 1.0}, {7, 0.0}}));
    EXPECT_EQ(pendingKeys(), (std::vector<int>{7}));
}

TEST_F(BuiltPanel, AfterAHoldTheNextClickIsAShortPressAgain) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(25);
    gui->onMouseUp(kProgramX, kProgramY);
    controller->reports.clear();

    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(3);
    gui->onMouseUp(kProgramX, kProgramY);
    EXPECT_EQ(controller->reports, (Reports{{7, 0.0}, {7, 1.0}, {7, 0.0}}));
}

// --- highlight ------------------------------------------------------------------------

// A picture pixel under opaque white at half opacity, each channel within one
// step of rounding.
bool isHighlightOf(std::uint32_t shown, std::uint32_t picture) {
    for (int shift : {0, 8, 16}) {
        const int expected = (static_cast<int>((picture >> shift) & 0xFF) + 255) / 2;
        if (std::abs(static_cast<int>((shown >> shift) & 0xFF) - expected) > 1) {
            return false;
        }
    }
    return true;
}

class Highlight : public BuiltPanel {
  protected:
    Highlight() : picture(loadBitmap(101, "resources/img/H8000.png")) {
        gui->onFrameTick();  // the whole panel drawn once
    }
    std::uint32_t shown(int x, int y) const { return gui->backBuffer().at(x, y); }

    const Bitmap& picture;
};

TEST_F(Highlight, AShownParameterHighlightsAPlainAreaUntilItIsShownOff) {
    const int x = 127, y = 201;  // Up
    ASSERT_EQ(shown(x, y), picture.at(x, y));
    gui->showParameter(3, 1.0);
    gui->onFrameTick();
    EXPECT_TRUE(isHighlightOf(shown(x, y), picture.at(x, y)));
    EXPECT_TRUE(isHighlightOf(shown(99, 186), picture.at(99, 186)));
    EXPECT_EQ(shown(156, 201), picture.at(156, 201)) << "outside the area";

    gui->showParameter(3, 0.0);
    gui->onFrameTick();
    EXPECT_EQ(shown(x, y), picture.at(x, y));
    EXPECT_TRUE(controller->reports.empty()) << "showing reports nothing";
}

TEST_F(Highlight, AShownParameterDoesNotHighlightAHoldArea) {
    gui->showParameter(7, 1.0);
    gui->onFrameTick();
    EXPECT_EQ(shown(kProgramX, kProgramY), picture.at(kProgramX, kProgramY));
}

TEST_F(Highlight, AHeldAreaIsHighlightedUntilTheHoldIsReported) {
    gui->onMouseDown(kProgramX, kProgramY, MouseButton::Left);
    frameTicks(24);
    EXPECT_TRUE(isHighlightOf(shown(kProgramX, kProgramY), picture.at(kProgramX, kProgramY)));
    frameTicks(2);  // the 25th frame reports, the next one shows the key plain
    EXPECT_EQ(shown(kProgramX, kProgramY), picture.at(kProgramX, kProgramY));
}

TEST_F(Highlight, APressedPlainAreaIsHighlightedUntilTheRelease) {
    gui->onMouseDown(62, 236, MouseButton::Left);  // Left
    gui->onFrameTick();
    EXPECT_TRUE(isHighlightOf(shown(62, 236), picture.at(62, 236)));
    gui->onMouseUp(62, 236);
    gui->onFrameTick();
    EXPECT_EQ(shown(62, 236), picture.at(62, 236));
}

}  // namespace
}  // namespace tessivane
