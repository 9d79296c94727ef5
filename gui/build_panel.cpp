#include "gui/build_panel.h"

#include <memory>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/invisible_switch.h"
#include "gui/load_bitmap.h"
#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "resources/embedded_resources.h"

namespace tessivane {

namespace {

std::unique_ptr<IControl> makeKeyArea(const KeyArea& area) {
    if (area.kind == KeyAreaKind::Hold) {
        return std::make_unique<IInvisibleSwitchControlWithHold>(area.pressIndex, area.holdIndex,
                                                                 area.rect);
    }
    return std::make_unique<IInvisibleSwitchControl>(area.pressIndex, area.rect);
}

// Stand-ins for the GUI-resize add-on's controls, which the framework puts
// last: the two hidden one-side handles and the corner handle. They only hold
// their places in the list; dragging the corner to scale the GUI comes with
// the add-on itself.
void attachResizePlaceholders(IGraphics& graphics) {
    for (const IRect& edge : {kBottomResizeEdgeRect, kRightResizeEdgeRect}) {
        auto handle = std::make_unique<IControl>(edge);
        handle->setHidden(true);
        graphics.attachControl(std::move(handle));
    }
    graphics.attachControl(std::make_unique<IControl>(kResizeHandleRect));
}

}  // namespace

PanelIndices buildPanel(TessivaneController& controller, IGraphics& graphics) {
    // Both attach calls put their control at the front of the list, so the
    // black background ends first and the picture second.
    graphics.attachBackground(loadBitmap(kPanelPictureResourceId, kPanelPictureResourceName));
    graphics.attachPanelBackground(kPanelBackgroundArgb);

    PanelIndices indices;
    indices.screenDisplay =
        graphics.attachControl(std::make_unique<ScreenBitmapDisplay>(controller));
    indices.displayCheckbox = graphics.attachControl(std::make_unique<DisplayScreenCheckbox>());
    indices.progressBar =
        graphics.attachControl(std::make_unique<ScreenDownloadProgressBarControl>());

    for (const KeyArea& area : kKeyAreas) {
        graphics.attachControl(makeKeyArea(area));
    }
    attachResizePlaceholders(graphics);
    return indices;
}

}  // namespace tessivane
