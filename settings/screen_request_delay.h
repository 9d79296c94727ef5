// The Screen Request Delay field's text: an optional sign and decimal digits,
// nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

inline constexpr const char* kInvalidScreenRequestDelay = "Invalid Screen Request Delay!";

// Ten seconds: a longer wait after each key leaves the mirror looking dead,
// and a slip of the finger (an extra zero or two) should not do that. The
// dialog refuses more; settings.ini is read as this at most.
inline constexpr std::int32_t kLongestScreenRequestDelay = 10000;

// The refusal box's second line: what the field takes.
std::string screenRequestDelayRangeText();

// The delay in milliseconds, or nothing when the text is not a whole signed
// number, is above kLongestScreenRequestDelay or below the 32-bit range (such
// a text is refused, never limited). Negative delays are taken: they shorten
// the wait some keys add of their own.
std::optional<std::int32_t> parseScreenRequestDelay(std::string_view text);

}  // namespace tessivane
