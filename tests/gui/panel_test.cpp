// The panel: its control list, the key-area table it is built from, what it
// asks of the controller (presses, screen requests, the switch) and the
// targets it offers the controller.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/invisible_switch.h"
#include "gui/screen_display.h"
#include "platform/plug/background_controls.h"
#include "platform/plug/igui_resize.h"
#include "tests/gui/built_panel_fixture.h"

namespace tessivane {
namespace {

using testing::AreaLook;
using testing::BuiltPanel;
using testing::centreX;
using testing::centreY;
using Keys = std::vector<int>;

// Checks the panel from four sides: the order, type and place of its controls, the consistency of
// the kKeyAreas table, the calls it makes on its controller, and the targets it hands out for the
// controller to write to. The fixture records presses, screen requests and switches, so a test
// acts by mouse or through a control and then reads those records or the painted back buffer.
// areaOf finds the row of a key and throws when no area has it, which fails the test that asked.
const KeyArea& areaOf(int key) {
    for (const KeyArea& area : kKeyAreas) {
        if (area.pressIndex == key) {
            return area;
        }
    }
    throw std::out_of_range("no key area for key " + std::to_string(key));
}

// One colour all over, so any pixel of the drawn LCD has a known value whatever the scaling.
ScreenImage screenImage(std::uint32_t fill) {
    return ScreenImage{Bitmap(240, 64, fill), 240, 64, 1};
}

// --- the control list ---------------------------------------------------------------

TEST_F(BuiltPanel, BackgroundPictureThenDisplayCheckboxAndProgressBar) {
    // The order is fixed: indices 0 to 4 are checked here and 36 to 38 are the resize controls,
    // which leaves 31 places for the key areas.
    ASSERT_EQ(gui->controlCount(), 39);
    ASSERT_EQ(gui->controlCount(), kPanelControlCount);

    auto* background = gui->controlAs<IPanelControl>(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->colour(), 0xFF000000u);
    EXPECT_EQ(background->rect(), (IRect{0, 0, 397, 440}));
    auto* picture = gui->controlAs<IBitmapControl>(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect(), (IRect{0, 0, 397, 334}));
    // Decoded for a paint only, never held.
    EXPECT_EQ(picture->shownBitmap(), nullptr);

    // Compares addresses: the accessors of the panel must return the very controls that are
    // attached, not others of the same type.
    EXPECT_EQ(gui->controlAs<ScreenBitmapDisplay>(2), &panel.screenDisplay());
    EXPECT_EQ(gui->controlAs<DisplayScreenCheckbox>(3), &panel.screenSwitch());
    EXPECT_EQ(gui->controlAs<ScreenDownloadProgressBarControl>(4), &panel.progressBar());
    EXPECT_EQ(gui->controlAt(2)->rect(), (IRect{3, 337, 395, 435}));
    EXPECT_EQ(gui->controlAt(3)->rect(), (IRect{11, 312, 21, 322}));
    EXPECT_EQ(gui->controlAt(4)->rect(), (IRect{290, 315, 390, 320}));
    for (int index = 0; index < kFirstKeyAreaControl; ++index) {
        // -1 marks a control that is tied to no parameter.
        EXPECT_EQ(gui->controlAt(index)->paramIndex(), -1) << index;
    }
}

TEST_F(BuiltPanel, TheKeyAreasFollowTheLayoutTableInItsOrder) {
    for (int order = 0; order < kKeyAreaCount; ++order) {
        const KeyArea& expected = kKeyAreas[order];
        SCOPED_TRACE(kKeyTable[expected.pressIndex].name);
        IControl* area = gui->controlAt(kFirstKeyAreaControl + order);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->rect(), expected.rect);
        // The area that takes clicks is exactly the area that lights up, with no margin around it.
        EXPECT_EQ(area->hitRect(), expected.rect);
        EXPECT_EQ(area->paramIndex(), expected.pressIndex);
        EXPECT_FALSE(area->isHidden());
        if (expected.kind == KeyAreaKind::Hold) {
            auto* hold = dynamic_cast<IInvisibleSwitchControlWithHold*>(area);
            ASSERT_NE(hold, nullptr);
            EXPECT_EQ(hold->holdIndex(), expected.holdIndex);
            // With this off, the second click of a double click waits for its release, which
            // leaves room for a hold. Plain areas have it on and press at once.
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
        // type_info cannot be copied, so the row keeps a reference, and the loop below takes the
        // rows by reference too.
        const std::type_info& type;
        IRect rect;
        bool hidden;
    } expected[] = {
        {36, typeid(VerticalResizing), {0, 440, 397, 440}, true},
        {37, typeid(HorisontalResizing), {397, 0, 397, 440}, true},
        {38, typeid(IPlugGUIResize), {381, 424, 397, 440}, false},
    };
    ASSERT_EQ(gui->controlCount(), 39);
    for (const auto& control : expected) {
        SCOPED_TRACE(control.index);
        IControl* handle = gui->controlAt(control.index);
        ASSERT_NE(handle, nullptr);
        // typeid of the dereferenced pointer gives the exact class of the object, where a
        // dynamic_cast would also accept a derived one.
        EXPECT_EQ(typeid(*handle), control.type);
        EXPECT_EQ(handle->rect(), control.rect);
        EXPECT_EQ(handle->isHidden(), control.hidden);
        EXPECT_EQ(handle->paramIndex(), -1);
    }
    EXPECT_EQ(gui->guiResize(), gui->controlAt(38));
}

// --- the key-area table ---------------------------------------------------------------

TEST(KeyAreaTable, EveryAreaIsAKeySizedPartOfThePanelPicture) {
    for (const KeyArea& area : kKeyAreas) {
        SCOPED_TRACE(kKeyTable[area.pressIndex].name);
        const IRect& r = area.rect;
        // The right and bottom edges are exclusive, so an area may end exactly on the picture's
        // edge.
        EXPECT_TRUE(r.left >= kPanelPictureRect.left && r.right <= kPanelPictureRect.right &&
                    r.top >= kPanelPictureRect.top && r.bottom <= kPanelPictureRect.bottom);
        // Big enough to hit, smaller than a fifth of the picture either way.
        EXPECT_GE(r.width(), 20);
        EXPECT_GE(r.height(), 20);
        // Integer division: for a picture of 397 by 334 the limits are 79 and 66, so an area is at
        // most 78 wide and 65 high.
        EXPECT_LT(r.width(), kPanelPictureRect.width() / 5);
        EXPECT_LT(r.height(), kPanelPictureRect.height() / 5);
    }
}

TEST(KeyAreaTable, NoTwoAreasOverlapNorCoverAnotherControl) {
    for (std::size_t i = 0; i < kKeyAreas.size(); ++i) {
        const KeyArea& area = kKeyAreas[i];
        SCOPED_TRACE(kKeyTable[area.pressIndex].name);
        for (const IRect& other :
             {kCheckboxRect, kProgressBarRect, kScreenDisplayRect, kResizeHandleRect}) {
            EXPECT_FALSE(area.rect.intersects(other));
        }
        // Starting at i + 1 tests each pair once and keeps an area from being compared with
        // itself.
        for (std::size_t j = i + 1; j < kKeyAreas.size(); ++j) {
            EXPECT_FALSE(area.rect.intersects(kKeyAreas[j].rect))
                << "and " << kKeyTable[kKeyAreas[j].pressIndex].name;
        }
    }
}

// Every key of the unit is reached from the panel in exactly one way: as
// the key of one area, or as the held variant of one hold area.
TEST(KeyAreaTable, EveryKeyOfTheUnitIsOnThePanelOnce) {
    // A multiset keeps duplicates, so a key reached in two ways counts 2 and fails.
    std::multiset<int> reached;
    for (const KeyArea& area : kKeyAreas) {
        reached.insert(area.pressIndex);
        if (area.kind == KeyAreaKind::Hold) {
            reached.insert(area.holdIndex);
        }
    }
    for (int key = 0; key < kParameterCount; ++key) {
        // Parameters below kFirstKeyIndex carry no key and must not be reached at all.
        EXPECT_EQ(reached.count(key), key < kFirstKeyIndex ? 0u : 1u)
            << key << " " << kKeyTable[key].name;
    }
    // Catches what the loop above cannot ask about: an index outside the table, such as a hold
    // area left with -1.
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(kParameterCount - kFirstKeyIndex));
}

TEST(KeyAreaTable, AHoldAreaHoldsItsOwnKeyAndAPlainAreaHoldsNone) {
    for (const KeyArea& area : kKeyAreas) {
        const std::string name(kKeyTable[area.pressIndex].name);
        if (area.kind == KeyAreaKind::Plain) {
            EXPECT_EQ(area.holdIndex, -1) << name;
            continue;
        }
        // These two assertions end the test before a bad index is used to read kKeyTable below.
        ASSERT_GE(area.holdIndex, kFirstKeyIndex) << name;
        ASSERT_LT(area.holdIndex, kParameterCount) << name;
        // The table ties the two by name: the held variant has the key's own name followed by
        // "Hold".
        EXPECT_EQ(kKeyTable[area.holdIndex].name, name + "Hold");
    }
}

// --- what the panel asks of the controller --------------------------------------------

TEST_F(BuiltPanel, ADoubleClickOnTheDisplayAsksForAScreen) {
    // No image has been installed yet, and the display already answers a double click.
    doubleClick(200, 380);
    EXPECT_EQ(recorded.screenRequests, 1);
    panel.screenDisplay().installImage(screenImage(kOpaqueBlack));
    // With an image shown the LCD has click zones, but a double click between them still asks for
    // a screen and presses no key.
    doubleClick(200, 380);  // between the zones
    EXPECT_EQ(recorded.screenRequests, 2);
    EXPECT_EQ(presses(), Keys{});
}

TEST_F(BuiltPanel, TheCheckboxTellsOfEverySwitchWhereverItComesFrom) {
    click(15, 316);
    EXPECT_FALSE(panel.screenSwitch().isScreenUpdateOn());
    EXPECT_EQ(recorded.switches, 1);
    // Switching screen updates off also takes the display's strip off the window.
    EXPECT_EQ(gui->height(), kGuiHeightWithoutDisplay);
    doubleClick(15, 316);  // on, then off again
    // 1 + 2: each half of the double click is a switch of its own, and the box ends up off.
    EXPECT_EQ(recorded.switches, 3);
    panel.screenSwitch().setScreenUpdate(true);  // as the menu does
    // The box was off, so setting it from code is a change, and it is reported like a click.
    EXPECT_EQ(recorded.switches, 4);
    EXPECT_EQ(gui->height(), kGuiHeight);
    EXPECT_EQ(presses(), Keys{});
    EXPECT_EQ(recorded.screenRequests, 0);
}

// Soft keys 1 to 4 along the bottom of the LCD, the processor key in its
// top-left corner: each zone presses its key and lights its key's area.
TEST_F(BuiltPanel, AnLcdZonePressesItsKeyAndFlashesItsArea) {
    panel.screenDisplay().installImage(screenImage(kOpaqueBlack));
    const ScreenBitmapDisplay::ClickZones zones = panel.screenDisplay().clickZones();
    // Listed in the order of the zones, since the loop uses one index for both arrays.
    const int keys[ScreenBitmapDisplay::kZoneCount] = {kSoftKey1, kSoftKey2, kSoftKey3, kSoftKey4,
                                                       kProcessor};
    for (int zone = 0; zone < ScreenBitmapDisplay::kZoneCount; ++zone) {
        SCOPED_TRACE(zone);
        // Without this wait the area of the zone before would still be lit and fail the check that
        // only one area is highlighted.
        frameTicks(kKeyFlashFrames + 2);  // the last zone's flash over
        recorded.presses.clear();
        click(centreX(zones[zone]), centreY(zones[zone]));
        EXPECT_EQ(presses(), Keys{keys[zone]});
        gui->onFrameTick();
        // Looks at every area, so a flash on the wrong key fails as well as a missing one.
        for (const KeyArea& area : kKeyAreas) {
            EXPECT_EQ(lookOf(area.rect),
                      area.pressIndex == keys[zone] ? AreaLook::Highlighted : AreaLook::Plain)
                << kKeyTable[area.pressIndex].name;
        }
        // One tick of the flash has already run, so these bring it to kKeyFlashFrames + 1, the
        // tick that draws the area plain again.
        frameTicks(kKeyFlashFrames);
        EXPECT_EQ(lookOf(areaOf(keys[zone]).rect), AreaLook::Plain);
    }
}

TEST_F(BuiltPanel, AClickOnTheLcdOutsideItsZonesPressesAndLightsNothing) {
    panel.screenDisplay().installImage(screenImage(kOpaqueBlack));
    gui->onFrameTick();
    click(200, 380);
    click(50, 400);  // above soft key 1's zone
    // A wrongly started flash would be painted by this tick, before the areas are looked at.
    gui->onFrameTick();
    EXPECT_EQ(presses(), Keys{});
    for (const KeyArea& area : kKeyAreas) {
        EXPECT_EQ(lookOf(area.rect), AreaLook::Plain) << kKeyTable[area.pressIndex].name;
    }
}

// --- the controller's targets -----------------------------------------------------------

TEST_F(BuiltPanel, TheTargetsAreThePanelsOwnControls) {
    const ControllerTargets targets = panel.targets();
    EXPECT_EQ(targets.screen, &panel.screenDisplay());
    // The same object as the screen target: the display takes both the images and the stale note.
    EXPECT_EQ(targets.staleNote, &panel.screenDisplay());
    EXPECT_EQ(targets.progress, &panel.progressBar());
    EXPECT_EQ(targets.screenSwitch, &panel.screenSwitch());
}

TEST_F(BuiltPanel, WhatTheTargetsAreToldShowsOnThePanel) {
    const ControllerTargets targets = panel.targets();
    // Paints the untouched panel first, so the next tick has to pick up the changes made through
    // the targets.
    gui->onFrameTick();
    targets.screen->installImage(screenImage(kOpaqueWhite));
    targets.progress->setProgress(50);
    gui->onFrameTick();
    // All of the LCD but the corner the resize handle is drawn over.
    EXPECT_TRUE(testing::allPixelsAre(gui->backBuffer(), {3, 337, 381, 435}, kOpaqueWhite));
    // The bar is 100 pixels wide, from 290 to 390, so 50 percent fills it up to x = 340.
    EXPECT_TRUE(testing::allPixelsAre(gui->backBuffer(), {290, 315, 340, 320}, kProgressFillArgb));

    targets.staleNote->showStaleNote("no answer from ttyUSB0");
    gui->onFrameTick();
    // This pixel was white in the check above, so any other colour comes from the note.
    EXPECT_NE(gui->backBuffer().at(10, 342), kOpaqueWhite);  // dimmed under the note

    EXPECT_TRUE(targets.screenSwitch->isScreenUpdateOn());
    // The click lands on the checkbox, and the target must report the new state, as it is that
    // same control.
    click(15, 316);
    EXPECT_FALSE(targets.screenSwitch->isScreenUpdateOn());
}

}  // namespace
}  // namespace tessivane
