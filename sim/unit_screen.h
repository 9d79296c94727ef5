// Draws the simulated unit's LCD from its front-panel state.
#pragma once

#include "protocol/screen_dump.h"
#include "sim/front_panel_state.h"

namespace tessivane::sim {

// Soft-key label zones on the bottom row, (left, right) with right exclusive,
// lined up with the soft keys under the real unit's display.
struct SoftKeyZone {
    int left;
    int right;
};
inline constexpr SoftKeyZone kSoftKeyZones[kSoftKeyCount] = {
    {4, 61}, {63, 121}, {125, 181}, {185, 237}};
inline constexpr int kSoftKeyRowTop = 52;  // the bottom fifth of the 64 rows

MonoBitmap renderUnitScreen(const FrontPanelState& state);

}  // namespace tessivane::sim
