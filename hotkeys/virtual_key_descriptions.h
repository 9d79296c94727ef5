// The list of Windows virtual-key codes that heads hotkeys.ini, so that users
// editing the file by hand can look up the code of a key without leaving it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessivane {

struct VirtualKeyDescription {
    std::uint8_t code;
    std::string_view text;
};

// Ascending by code; a code with several names appears once per name.
inline constexpr std::size_t kVirtualKeyDescriptionCount = 150;
extern const std::array<VirtualKeyDescription, kVirtualKeyDescriptionCount> kVirtualKeyDescriptions;

}  // namespace tessivane
