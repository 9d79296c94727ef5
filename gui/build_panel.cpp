#include "gui/build_panel.h"

#include <memory>

#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/panel_layout.h"
#include "gui/screen_display.h"

namespace tessivane {

PanelIndices buildPanel(TessivaneController& controller, IGraphics& graphics) {
    // The panel picture is attached here, before the black background:
    // both go to the front of the list, so the background ends first, the
    // picture second.
    graphics.attachPanelBackground(kPanelBackgroundArgb);

    PanelIndices indices;
    indices.screenDisplay =
        graphics.attachControl(std::make_unique<ScreenBitmapDisplay>(controller));
    indices.displayCheckbox = graphics.attachControl(std::make_unique<DisplayScreenCheckbox>());
    indices.progressBar =
        graphics.attachControl(std::make_unique<ScreenDownloadProgressBarControl>());

    // The key areas follow here, in the order of the key table.
    return indices;
}

}  // namespace tessivane
