// The panel's layout: the controls on the graphics object, in list order.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "controller/panel_targets.h"
#include "controller/tessivane_controller.h"
#include "platform/plug/igraphics.h"
#include "platform/plug/igui_resize.h"

namespace tessivane {

// Builds the panel and returns the indices of the controls the controller
// talks to. Fits `PanelBuilder`.
// The GUI scale is kept in memory for the run.
PanelIndices buildPanel(TessivaneController& controller, IGraphics& graphics);
PanelIndices buildPanelWithScaleStore(TessivaneController& controller, IGraphics& graphics,
                                      std::unique_ptr<GuiScaleStore> scaleStore);
// A builder whose GUI scale lives in `guiScaleFile` (GuiScale.ini); without a
// file, in memory.
PanelBuilder panelBuilderWithScaleFile(std::optional<std::filesystem::path> guiScaleFile);

}  // namespace tessivane
