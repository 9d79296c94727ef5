// Diagnostic lines for developers (stderr when TESSIVANE_TRACE is set); never
// shown to the user.
#pragma once

#include <string_view>

namespace tessivane {

void debugTrace(std::string_view line);
// Whether lines are written: for libraries that can only be told to print
// their warnings on stderr or not at all.
bool debugTraceEnabled();

}  // namespace tessivane
