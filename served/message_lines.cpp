/*
 * Flattens a message to one line and writes it after the program's name, unless it equals the line
 * written just before.
 */
#include "served/message_lines.h"

#include "platform/debug_trace.h"

namespace tessivane::served {

std::string oneLineMessage(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            // A run of breaks becomes one space: "a\r\n\r\nb" gives "a b".
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

void MessageLines::show(const std::string&, const std::string& text) {
    const std::string line = oneLineMessage(text);
    std::lock_guard lock(mutex_);
    // Compares flattened text with the latest line only, so A, B, A is written three times.
    if (line == last_) {
        debugTrace("Said before, not repeated: " + line);
        return;
    }
    last_ = line;
    // One insertion, flushed: the journal gets the line whole and at once.
    out_ << (program_ + ": " + line + "\n") << std::flush;
}

}  // namespace tessivane::served
