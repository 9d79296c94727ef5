// The panel built on a real controller: the control list, and the display
// and checkbox reaching the controller through it.
#include <gtest/gtest.h>

#include <typeinfo>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/invisible_switch.h"
#include "gui/load_bitmap.h"
#include "gui/screen_display.h"
#include "platform/plug/background_controls.h"
#include "platform/plug/igui_resize.h"
#include "protocol/messages.h"
#include "tests/gui/built_panel_fixture.h"
#include "tests/gui/expected_key_areas.h"
#include "tests/support/settings_helpers.h"

namespace tessivane {
namespace {

using testing::BuiltPanel;
using testing::kExpectedKeyAreas;
using testing::kFirstKeyAreaIndex;

// The text the event log holds for one write of the screen request, its bytes in hex, so a test
// can compare it with an entry of log.events().
std::string requestWrite() {
    return "write " + testing::hexOf(kScreenRequest.data(), kScreenRequest.size());
}

// The first five controls have fixed indices: the black background is 0 and the picture 1, and the
// three in panelIndices() follow.
TEST_F(BuiltPanel, BackgroundPictureThenDisplayCheckboxAndProgressBar) {
    const PanelIndices& indices = controller->panelIndices();
    EXPECT_EQ(indices.screenDisplay, 2);
    EXPECT_EQ(indices.displayCheckbox, 3);
    EXPECT_EQ(indices.progressBar, 4);
    // 5 fixed controls, 31 key areas and 3 resize controls make 39. A wrong count ends the test
    // here, before any control is looked up by index.
    ASSERT_EQ(gui->controlCount(), 39);

    auto* background = gui->controlAs<IPanelControl>(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->colour(), 0xFF000000u);
    // The background spans the full 440 rows but the picture only the first 334. The 106 rows
    // below belong to the display, which takes 392 x 98 of them from 3, 337.
    EXPECT_EQ(background->rect(), (IRect{0, 0, 397, 440}));
    auto* picture = gui->controlAs<IBitmapControl>(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect(), (IRect{0, 0, 397, 334}));
    EXPECT_EQ(picture->bitmap(), loadBitmap(101, "resources/img/H8000.png"));

    ASSERT_NE(gui->controlAs<ScreenBitmapDisplay>(2), nullptr);
    ASSERT_NE(gui->controlAs<DisplayScreenCheckbox>(3), nullptr);
    ASSERT_NE(gui->controlAs<ScreenDownloadProgressBarControl>(4), nullptr);
    EXPECT_EQ(gui->controlAt(2)->rect(), (IRect{3, 337, 395, 435}));
    EXPECT_EQ(gui->controlAt(3)->rect(), (IRect{11, 312, 21, 322}));
    EXPECT_EQ(gui->controlAt(4)->rect(), (IRect{290, 315, 390, 320}));
    // None of these five is tied to a parameter, so a search for a key by its parameter index
    // cannot hit one of them.
    for (int index = 0; index < kFirstKeyAreaIndex; ++index) {
        EXPECT_EQ(gui->controlAt(index)->paramIndex(), -1) << index;
    }
}

// Entry i of the expected table must be control 5 + i: Up is control 5 and Enter, entry 30, is
// control 35. An area added or moved in only one of the two lists fails here under the name of its
// key.
TEST_F(BuiltPanel, TheKeyAreasFollowInKeyTableOrder) {
    for (std::size_t order = 0; order < kExpectedKeyAreas.size(); ++order) {
        const auto& expected = kExpectedKeyAreas[order];
        SCOPED_TRACE(expected.name);
        IControl* area = gui->controlAt(kFirstKeyAreaIndex + static_cast<int>(order));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->rect(), expected.rect);
        EXPECT_EQ(area->hitRect(), expected.rect);
        EXPECT_EQ(area->paramIndex(), expected.pressIndex);
        EXPECT_FALSE(area->isHidden());
        // A hold area carries two parameters, as Program does with 7 for the press and 8 for the
        // hold, and it must not take a double click as another press. A plain area must.
        if (expected.isHold()) {
            auto* hold = dynamic_cast<IInvisibleSwitchControlWithHold*>(area);
            ASSERT_NE(hold, nullptr);
            EXPECT_EQ(hold->holdIndex(), expected.holdIndex);
            EXPECT_FALSE(area->doubleClickAsPress());
        } else {
            EXPECT_NE(dynamic_cast<IInvisibleSwitchControl*>(area), nullptr);
            EXPECT_TRUE(area->doubleClickAsPress());
        }
    }
}

TEST_F(BuiltPanel, TheResizeControlsComeLastWithoutParameters) {
    const struct {
        int index;
        // A type_info cannot be copied, so the table holds references. Comparing them asks for the
        // exact class, where a dynamic_cast would also accept a class derived from it.
        const std::type_info& type;
        IRect rect;
        bool hidden;
    } expected[] = {
        {36, typeid(VerticalResizing), {0, 440, 397, 440}, true},
        {37, typeid(HorisontalResizing), {397, 0, 397, 440}, true},
        {38, typeid(IPlugGUIResize), {381, 424, 397, 440}, false},
    };
    // The key areas end at 5 + 31 - 1 = 35, so these three take 36 to 38. The two hidden ones
    // start with no area, as 440 to 440 is no height and 397 to 397 no width; the visible handle
    // is the 16 x 16 corner.
    ASSERT_EQ(gui->controlCount(), 39);
    for (const auto& control : expected) {
        SCOPED_TRACE(control.index);
        IControl* handle = gui->controlAt(control.index);
        ASSERT_NE(handle, nullptr);
        // The null check above must come first, because typeid on a dereferenced null pointer
        // throws.
        EXPECT_EQ(typeid(*handle), control.type);
        EXPECT_EQ(handle->rect(), control.rect);
        EXPECT_EQ(handle->isHidden(), control.hidden);
        EXPECT_EQ(handle->paramIndex(), -1);
    }
    EXPECT_EQ(gui->guiResize(), gui->controlAt(38));
}

// Needs no panel, only the expected table. Starting j after i compares each pair once and never an
// area with itself, which would always overlap.
TEST(KeyAreaLayout, NoTwoAreasOverlapNorCoverTheCheckboxOrProgressBar) {
    for (std::size_t i = 0; i < kExpectedKeyAreas.size(); ++i) {
        const auto& area = kExpectedKeyAreas[i];
        EXPECT_FALSE(area.rect.intersects(testing::kCheckboxArea)) << area.name;
        EXPECT_FALSE(area.rect.intersects(testing::kProgressBarArea)) << area.name;
        for (std::size_t j = i + 1; j < kExpectedKeyAreas.size(); ++j) {
            EXPECT_FALSE(area.rect.intersects(kExpectedKeyAreas[j].rect))
                << area.name << " and " << kExpectedKeyAreas[j].name;
        }
    }
}

// The point 200, 380 lies inside the display. The click only queues the request; the sleep and the
// write appear in the log once the poll work is run, in that order.
TEST_F(BuiltPanel, ADoubleClickOnTheDisplayRequestsAScreenWhileUpdatesAreOn) {
    doubleClick(200, 380);
    EXPECT_TRUE(log.events().empty());  // the GUI thread waits for nothing
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"sleep 100", requestWrite()}));

    // Clearing the log lets the last check prove that nothing was sent after updates went off.
    log.clear();
    click(15, 316);  // the checkbox: updates off
    EXPECT_FALSE(controller->isScreenUpdateOn());
    doubleClick(200, 380);
    controller->runPollWorkUntilIdle();
    EXPECT_TRUE(log.events().empty());
}

// The zone's key area lights at once and goes dark after its hold time, on
// the poll thread's clock; the GUI thread never waits.
TEST_F(BuiltPanel, ADisplayZoneQueuesItsKeyAndLightsItsKeyArea) {
    testing::setAllScreenUpdateGroups(settings, 0);
    auto* display = gui->controlAs<ScreenBitmapDisplay>(2);
    display->installImage(ScreenImage{Bitmap(240, 64, kOpaqueBlack), 240, 64, 1});
    // The click is 47 across and 83 down in the 392 x 98 display, which is about pixel 28, 54 of
    // the 240 x 64 image, on the label of soft key 1.
    click(50, 420);
    EXPECT_EQ(pendingKeys(), std::vector<int>{kSoftKey1});
    EXPECT_TRUE(log.events().empty());
    // Looks for the lit area by parameter and value, not by position, so it holds wherever the key
    // stands in the table.
    const auto softKey1Lit = [&] {
        for (int index = 0; index < gui->controlCount(); ++index) {
            IControl* control = gui->controlAt(index);
            if (control->paramIndex() == kSoftKey1 && control->value() == 1.0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(softKey1Lit());
    // Running the poll work to its end also covers the hold time, so the area must be dark again
    // afterwards.
    controller->runPollWorkUntilIdle();
    EXPECT_FALSE(softKey1Lit());
}

}  // namespace
}  // namespace tessivane
