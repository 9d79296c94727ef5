/*
 * Writes trimmed lines to stderr if an environment variable was set at the first check.
 */
#include "platform/debug_trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessivane {

bool debugTraceEnabled() {
    // Read once, so later changes go unnoticed; even an empty value enables tracing.
    static const bool enabled = std::getenv("TESSIVANE_TRACE") != nullptr;
    return enabled;
}

void debugTrace(std::string_view line) {
    if (!debugTraceEnabled()) {
        return;
    }
    std::string text(line);
    // "a\r\n" prints as "a" plus one newline.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
        text.pop_back();
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace tessivane
