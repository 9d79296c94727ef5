// The window on the real serial link to the simulated unit: keys pressed
// through the panel's mouse routing on the GUI thread while the serial worker
// installs dumps and the panel draws frames. Under ThreadSanitizer this is the
// run that shows the hand-over between those threads is clean.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QtTest/QTest>

#include "app/window/main_window.h"
#include "gui/panel_layout.h"
#include "platform/plug/igraphics.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/e2e/link_fixture.h"

namespace tessivane::testing {
namespace {

// Runs the GUI thread's event loop until `condition` holds or 20 s pass.
bool waitOnGuiThread(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

void clickArea(IGraphics& graphics, const IRect& rect) {
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    graphics.onMouseDown(x, y, MouseButton::Left);
    QTest::qWait(20);
    graphics.onMouseUp(x, y);
}

using GuiWithUnit = LinkFixture;

TEST_F(GuiWithUnit, KeysPressedWhileDumpsArriveLeaveTheLcdShowingTheUnitsScreen) {
    startServer();
    startController(true);
    const SettingsWriter inMemory;
    MainWindow window(*panel, settings, inMemory);
    window.show();
    IGraphics& graphics = panel->graphics();

    // Every key area in turn, with a double click on the LCD between rounds,
    // so that presses, refresh requests and incoming dumps overlap.
    for (int round = 0; round < 2; ++round) {
        for (const KeyArea& area : kKeyAreas) {
            clickArea(graphics, area.rect);
            QTest::qWait(60);
        }
        graphics.onMouseDoubleClick(200, 370);
    }
    // Presses made while a dump is on its way may be merged, so not every click
    // arrives on its own; enough of them must.
    EXPECT_TRUE(waitOnGuiThread([&] { return unit.receivedKeys().size() >= kKeyAreas.size(); }))
        << unit.receivedKeys().size() << " keys received";

    // A last fresh screen after everything the keys changed on the unit.
    QTest::qWait(2000);
    const int requests = unit.screenRequestCount();
    graphics.onMouseDoubleClick(200, 370);
    ASSERT_TRUE(waitOnGuiThread([&] { return unit.screenRequestCount() > requests; }));
    EXPECT_TRUE(waitOnGuiThread([&] { return displayShows(unit.screen()); }));
}

}  // namespace
}  // namespace tessivane::testing
