// The whole panel as the window shows it, with actions that record what it
// asks of the controller: the gui library is tested without the controller
// and its threads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "gui/load_bitmap.h"
#include "gui/panel.h"
#include "gui/panel_layout.h"
#include "protocol/key_table.h"
#include "resources/embedded_resources.h"
#include "tests/gui/panel_test_support.h"

namespace tessivane {

// Names a key area in test output by its key.
inline void PrintTo(const KeyArea& area, std::ostream* out) {
    *out << kKeyTable[area.pressIndex].name;
}

namespace testing {

// What the panel asked for, in order. Only the GUI thread calls the actions.
struct RecordedActions {
    std::vector<int> presses;
    int screenRequests = 0;
    int switches = 0;

    PanelActions actions() {
        PanelActions actions;
        actions.press = [this](int key) { presses.push_back(key); };
        actions.requestScreen = [this] { ++screenRequests; };
        actions.screenSwitched = [this] { ++switches; };
        return actions;
    }
};

class BuiltPanelBase {
  protected:
    explicit BuiltPanelBase(
        std::unique_ptr<GuiScaleStore> scaleStore = std::make_unique<MemoryGuiScaleStore>())
        : panel(recorded.actions(), std::move(scaleStore)), gui(&panel.graphics()) {}

    void click(int x, int y, MouseButton button = MouseButton::Left) {
        gui->onMouseDown(x, y, button);
        gui->onMouseUp(x, y);
    }
    void doubleClick(int x, int y) {
        click(x, y);
        gui->onMouseDoubleClick(x, y);
        gui->onMouseUp(x, y);
    }
    void frameTicks(int count) {
        for (int tick = 0; tick < count; ++tick) {
            gui->onFrameTick();
        }
    }
    const std::vector<int>& presses() const { return recorded.presses; }

    // The picture as loaded at scale 1, and how a key's area shows over it.
    // Decoded once for all the tests.
    static const Bitmap& picture() {
        static const SharedBitmap loaded =
            loadBitmap(kPanelPictureResourceId, kPanelPictureResourceName);
        return *loaded;
    }
    AreaLook lookOf(const IRect& rect) const {
        return areaLook(gui->backBuffer(), picture(), rect);
    }

    RecordedActions recorded;
    Panel panel;
    IGraphics* gui = nullptr;
};

class BuiltPanel : public BuiltPanelBase, public ::testing::Test {};

inline int centreX(const IRect& rect) {
    return (rect.left + rect.right) / 2;
}
inline int centreY(const IRect& rect) {
    return (rect.top + rect.bottom) / 2;
}

}  // namespace testing
}  // namespace tessivane
