// An argument from the command line as an error line may show it: at most a
// few dozen characters, quoted, control characters replaced, so a hostile
// argument can neither flood the terminal nor steer it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivane {

inline std::string shownArgument(std::string_view argument) {
    constexpr std::size_t kLongestShown = 40;
    std::string shown = "\"";
    for (char c : argument.substr(0, kLongestShown)) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        shown += control ? '?' : c;
    }
    shown += argument.size() > kLongestShown ? "...\"" : "\"";
    return shown;
}

}  // namespace tessivane
