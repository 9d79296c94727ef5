// The panel built on a real controller: the control list, and the display
// and checkbox reaching the controller through it.
#include <gtest/gtest.h>

#include <memory>

#include "gui/build_panel.h"
#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/screen_display.h"
#include "platform/plug/background_controls.h"
#include "protocol/messages.h"
#include "tests/support/fakes.h"

namespace tessivane {
namespace {

class BuiltPanel : public ::testing::Test {
  protected:
    BuiltPanel() {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, sleeper, messageBox};
        deps.buildPanel = buildPanel;
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = false;
        controller = std::make_unique<TessivaneController>(std::move(deps));
        gui = controller->graphics();
    }

    void doubleClick(int x, int y) {
        gui->onMouseDown(x, y, MouseButton::Left);
        gui->onMouseUp(x, y);
        gui->onMouseDoubleClick(x, y);
        gui->onMouseUp(x, y);
    }
    std::string requestWrite() const {
        return "write " + testing::hexOf(kScreenRequest.data(), kScreenRequest.size());
    }

    testing::EventLog log;
    testing::FakeSerialPort port{log};
    testing::RecordingSleeper sleeper{log};
    testing::RecordingMessageBox messageBox{log};
    AppSettings settings;
    std::unique_ptr<TessivaneController> controller;
    IGraphics* gui = nullptr;
};

TEST_F(BuiltPanel, ListsTheBackgroundThenDisplayCheckboxAndProgressBar) {
    const PanelIndices& indices = controller->panelIndices();
    EXPECT_EQ(indices.screenDisplay, 1);
    EXPECT_EQ(indices.displayCheckbox, 2);
    EXPECT_EQ(indices.progressBar, 3);
    ASSERT_EQ(gui->controlCount(), 4);

    auto* background = gui->controlAs<IPanelControl>(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->colour(), 0xFF000000u);
    EXPECT_EQ(background->rect(), (IRect{0, 0, 397, 440}));
    ASSERT_NE(gui->controlAs<ScreenBitmapDisplay>(1), nullptr);
    ASSERT_NE(gui->controlAs<DisplayScreenCheckbox>(2), nullptr);
    ASSERT_NE(gui->controlAs<ScreenDownloadProgressBarControl>(3), nullptr);
    EXPECT_EQ(gui->controlAt(1)->rect(), (IRect{3, 337, 395, 435}));
    EXPECT_EQ(gui->controlAt(2)->rect(), (IRect{11, 312, 21, 322}));
    EXPECT_EQ(gui->controlAt(3)->rect(), (IRect{290, 315, 390, 320}));
    for (int index = 0; index < gui->controlCount(); ++index) {
        EXPECT_EQ(gui->controlAt(index)->paramIndex(), -1) << index;
    }
}

TEST_F(BuiltPanel, ADoubleClickOnTheDisplayRequestsAScreenWhileUpdatesAreOn) {
    doubleClick(200, 380);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"sleep 100", requestWrite()}));

    log.clear();
    gui->onMouseDown(15, 316, MouseButton::Left);  // the checkbox: updates off
    gui->onMouseUp(15, 316);
    EXPECT_FALSE(controller->isScreenUpdateOn());
    doubleClick(200, 380);
    EXPECT_TRUE(log.events().empty());
}

TEST_F(BuiltPanel, ADisplayZoneMarksItsKeyPendingOnTheController) {
    auto* display = gui->controlAs<ScreenBitmapDisplay>(1);
    display->installImage(ScreenImage{Bitmap(240, 64, kOpaqueBlack), 240, 64, 1});
    gui->onMouseDown(50, 420, MouseButton::Left);
    gui->onMouseUp(50, 420);
    EXPECT_TRUE(controller->isPending(kSoftKey1));
    EXPECT_EQ(log.events(), (std::vector<std::string>{"sleep 50"}));
}

}  // namespace
}  // namespace tessivane
