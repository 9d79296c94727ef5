// Numbers typed on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessivane::cli {

// Plain decimal digits only, read the same under any locale: no sign, space,
// point or exponent. Leading zeros count towards the digits, and a text with
// more digits than `highest` has is refused unread, so an argument of any
// length costs no more than a few characters.
std::optional<std::uint32_t> boundedNumber(std::string_view text, std::uint32_t lowest,
                                           std::uint32_t highest);

}  // namespace tessivane::cli
