// The Screen Request Delay field's text: an optional sign and decimal digits,
// nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessivane {

inline constexpr const char* kInvalidScreenRequestDelay = "Invalid Screen Request Delay!";

// The delay in milliseconds, or nothing when the text is not a whole signed
// number or does not fit 32 bits (such a text is refused, never limited).
std::optional<std::int32_t> parseScreenRequestDelay(std::string_view text);

}  // namespace tessivane
