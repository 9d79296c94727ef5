// A line of the traffic log file split into its time stamp and its meaning:
// "2026-12-16 01:42:06.236 -> key Program". Checked by hand, character by
// character, rather than with std::regex, whose GCC 12 inlining under
// AddressSanitizer warns from inside the library.
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane::testing {

struct StampedLine {
    std::string stamp;
    std::string meaning;
};

// Nothing unless the line starts with a stamp of exactly this shape and a space.
inline std::optional<StampedLine> splitStampedLine(std::string_view line) {
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd";
    if (line.size() <= kShape.size() || line[kShape.size()] != ' ') {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool fits = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                           : line[i] == kShape[i];
        if (!fits) {
            return std::nullopt;
        }
    }
    return StampedLine{std::string(line.substr(0, kShape.size())),
                       std::string(line.substr(kShape.size() + 1))};
}

}  // namespace tessivane::testing
