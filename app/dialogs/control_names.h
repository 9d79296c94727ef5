// A dialog's table of its controls' objectNames, looked up by control.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace tessivane {

template <class Control, std::size_t N>
constexpr std::string_view objectNameIn(const std::pair<Control, std::string_view> (&names)[N],
                                        Control control) {
    for (const auto& [named, name] : names) {
        if (named == control) {
            return name;
        }
    }
    return {};
}

}  // namespace tessivane
