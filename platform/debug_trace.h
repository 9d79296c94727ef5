// Diagnostic lines for developers (stderr when TESSIVANE_TRACE is set); never
// shown to the user.
#pragma once

#include <string_view>

namespace tessivane {

void debugTrace(std::string_view line);

}  // namespace tessivane
