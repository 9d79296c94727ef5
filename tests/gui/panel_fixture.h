// The panel's own controls, one by one, on a graphics object of the full GUI
// size, with a plain picture in place of the panel's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/screen_display.h"
#include "platform/plug/igraphics.h"
#include "tests/gui/panel_test_support.h"

namespace tessivane::testing {

// Stands for the panel picture: the checkbox's black frame must show on it.
inline constexpr std::uint32_t kPictureArgb = 0xFF336699;

class PanelGui : public ::testing::Test {
  protected:
    PanelGui() : gui(397, 440) {
        gui.attachPanelBackground(kOpaqueBlack);
        gui.attachControl(std::make_unique<PictureStandIn>());
        auto screen = std::make_unique<ScreenBitmapDisplay>(
            [this] { ++screenRequests; },
            [this](int paramIndex) { keysPressed.push_back(paramIndex); });
        display = screen.get();
        gui.attachControl(std::move(screen));
        auto box = std::make_unique<DisplayScreenCheckbox>();
        checkbox = box.get();
        gui.attachControl(std::move(box));
        auto bar = std::make_unique<ScreenDownloadProgressBarControl>();
        progressBar = bar.get();
        gui.attachControl(std::move(bar));
        gui.setHostResizeCallback([this](int w, int h) { hostSizes.emplace_back(w, h); });
    }

    void click(int x, int y) {
        gui.onMouseDown(x, y, MouseButton::Left);
        gui.onMouseUp(x, y);
    }
    void doubleClick(int x, int y) {
        click(x, y);
        gui.onMouseDoubleClick(x, y);
        gui.onMouseUp(x, y);
    }
    const Bitmap& pixels() const { return gui.backBuffer(); }

    class PictureStandIn : public IControl {
      public:
        PictureStandIn() : IControl({0, 0, 397, 334}) {}
        void draw(IDrawContext& context) override { context.fillRect(rect(), kPictureArgb, 1.0); }
    };

    IGraphics gui;
    ScreenBitmapDisplay* display = nullptr;
    DisplayScreenCheckbox* checkbox = nullptr;
    ScreenDownloadProgressBarControl* progressBar = nullptr;
    int screenRequests = 0;
    std::vector<int> keysPressed;  // by the LCD's click zones
    std::vector<std::pair<int, int>> hostSizes;
};

// A screen image as the decoder makes it: opaque, `fill` everywhere.
inline ScreenImage screenImage(int width, int height, std::uint32_t fill) {
    return ScreenImage{Bitmap(width, height, fill), width, height, 1};
}

}  // namespace tessivane::testing
