// The texts of the simulated unit's pages: titles, the four items the cursor
// moves over and the four soft-key labels.
#pragma once

#include <array>
#include <string_view>

#include "sim/front_panel_state.h"

namespace tessivane::sim {

std::string_view pageTitle(UnitPage page);

// Items row by row: index cursorRow * kCursorColumns + cursorColumn.
const std::array<std::string_view, kCursorRows * kCursorColumns>& pageItems(UnitPage page);

const std::array<std::string_view, kSoftKeyCount>& softKeyLabels(UnitPage page);

}  // namespace tessivane::sim
