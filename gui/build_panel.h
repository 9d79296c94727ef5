// The panel's layout: the controls on the graphics object, in list order.
#pragma once

#include "controller/panel_targets.h"
#include "controller/tessivane_controller.h"
#include "platform/plug/igraphics.h"

namespace tessivane {

// Builds the panel and returns the indices of the controls the controller
// talks to. Fits `PanelBuilder`.
PanelIndices buildPanel(TessivaneController& controller, IGraphics& graphics);

}  // namespace tessivane
