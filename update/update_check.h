// File > Check for Updates without its window: the server is told the running
// version and whatever it answers in the expected form is what the user sees.
// The program compares no versions itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "update/version_text.h"

namespace tessivane {

// `host` is the update server's name, with ":port" when not 80. The result
// is the text to show, 2 to 1023 bytes; nothing when there is nothing to say
// (every failure included: the user is told nothing then).
std::optional<std::string> checkForUpdates(std::string_view host, const FetchOptions& options = {});

}  // namespace tessivane
