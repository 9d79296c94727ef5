/*
 * Turns typed lines into key indices without waiting for input. Each call drains what the
 * descriptor holds, and an unfinished line stays in pending_ for the next call, so a command may
 * arrive in pieces.
 */
#include "sim/panel_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "protocol/key_table.h"

namespace tessivane::sim {

std::optional<int> panelKeyForLine(std::string_view line) {
    constexpr std::string_view kPress = "press ";
    // Terminals may send a carriage return before the newline; left in place, it would become part
    // of the key name.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    if (!line.starts_with(kPress)) {
        return std::nullopt;
    }
    return keyIndexByName(line.substr(kPress.size()));
}

std::vector<int> PanelInput::takeWaitingKeys() {
    std::vector<int> keys;
    while (!ended_) {
        pollfd waiting{fd_, POLLIN, 0};
        // A timeout of 0 makes poll return at once, and read is reached only when it reports
        // something, so the caller is not held up.
        const int ready = ::poll(&waiting, 1, 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char chunk[256];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ended_ = true;  // closed, or no input at all (/dev/null)
            break;
        }
        for (const char c : std::string_view(chunk, static_cast<std::size_t>(got))) {
            if (c == '\n') {
                if (!overlong_) {
                    takeLine(pending_, keys);
                }
                pending_.clear();
                overlong_ = false;
            } else if (pending_.size() < kLongestLine) {
                pending_ += c;
            } else {
                // The 65th character sets this mark, and the newline then discards the line
                // instead of acting on its first 64 characters.
                overlong_ = true;
            }
        }
    }
    return keys;
}

void PanelInput::takeLine(std::string_view line, std::vector<int>& keys) const {
    if (line.empty()) {
        return;
    }
    if (const auto key = panelKeyForLine(line)) {
        keys.push_back(*key);
        return;
    }
    std::cerr << "tessivane-unit-sim: not a panel command (try \"press Program\"): " << line
              << "\n";
}

}  // namespace tessivane::sim
