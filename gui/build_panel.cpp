/*
 * Fills a graphics object with the panel: backgrounds, screen display, checkbox, progress bar, key
 * areas and resize add-on. Each way in ends in buildPanelWithScaleStore and differs only in
 * whether the GUI scale is kept in memory or in a file. The attach calls decide the list order,
 * and the indices they return for three controls go back to the caller, so the order of steps
 * matters.
 */
#include "gui/build_panel.h"

#include <memory>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/gui_scale_file.h"
#include "gui/invisible_switch.h"
#include "gui/load_bitmap.h"
#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "resources/embedded_resources.h"

namespace tessivane {

namespace {

// Only the Hold kind uses holdIndex; every other kind gets the plain switch and that field is
// ignored.
std::unique_ptr<IControl> makeKeyArea(const KeyArea& area) {
    if (area.kind == KeyAreaKind::Hold) {
        return std::make_unique<IInvisibleSwitchControlWithHold>(area.pressIndex, area.holdIndex,
                                                                 area.rect);
    }
    return std::make_unique<IInvisibleSwitchControl>(area.pressIndex, area.rect);
}

std::unique_ptr<IPlugGUIResize> makeResizeAddOn(std::unique_ptr<GuiScaleStore> store) {
    return std::make_unique<IPlugGUIResize>(
        std::move(store), kGuiWidth, kGuiHeight,
        IPlugGUIResize::Options{kResizeHandleSize, kResizeHandleSize, kMinGuiScale, kMaxGuiScale});
}

}  // namespace

PanelIndices buildPanel(TessivaneController& controller, IGraphics& graphics) {
    return buildPanelWithScaleStore(controller, graphics, std::make_unique<MemoryGuiScaleStore>());
}

// The path is captured by value, so the builder can outlive the argument, and each run makes a
// store of its own.
PanelBuilder panelBuilderWithScaleFile(std::optional<std::filesystem::path> guiScaleFile) {
    return [guiScaleFile](TessivaneController& controller, IGraphics& graphics) {
        if (!guiScaleFile) {
            return buildPanel(controller, graphics);
        }
        return buildPanelWithScaleStore(controller, graphics,
                                        std::make_unique<GuiScaleFile>(*guiScaleFile));
    };
}

PanelIndices buildPanelWithScaleStore(TessivaneController& controller, IGraphics& graphics,
                                      std::unique_ptr<GuiScaleStore> scaleStore) {
    // The resize add-on reads the stored scale when it is made, before the
    // controls exist; it joins the list last.
    std::unique_ptr<IPlugGUIResize> resize = makeResizeAddOn(std::move(scaleStore));
    // Both attach calls put their control at the front of the list, so the
    // black background ends first and the picture second.
    graphics.attachBackground(loadBitmap(kPanelPictureResourceId, kPanelPictureResourceName),
                              loadBitmap(kPanelPicture2xResourceId, kPanelPicture2xResourceName));
    graphics.attachPanelBackground(kPanelBackgroundArgb);

    // Indices are taken only once both backgrounds are in: a later insertion at the front would
    // shift the numbers stored here.
    PanelIndices indices;
    indices.screenDisplay =
        graphics.attachControl(std::make_unique<ScreenBitmapDisplay>(controller));
    indices.displayCheckbox = graphics.attachControl(std::make_unique<DisplayScreenCheckbox>());
    indices.progressBar =
        graphics.attachControl(std::make_unique<ScreenDownloadProgressBarControl>());

    // These indices are dropped, since each switch already carries its own press index.
    for (const KeyArea& area : kKeyAreas) {
        graphics.attachControl(makeKeyArea(area));
    }
    graphics.attachResizeAddOn(std::move(resize));
    return indices;
}

}  // namespace tessivane
