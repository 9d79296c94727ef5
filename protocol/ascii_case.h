// Names that are taken in any case (key names, file keys, option values, the
// host of an origin) are compared letter by letter in ASCII alone, so that no
// locale can make two names equal or different.
#pragma once

#include <string_view>

namespace tessivane {

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace tessivane
