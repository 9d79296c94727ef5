// The secret a web remote link carries: 128 bits from the system's random
// source, written as 32 lowercase hex digits.
#pragma once

#include <string>
#include <string_view>

namespace tessivane {

inline constexpr std::size_t kWebTokenLength = 32;

// Throws std::system_error when the system has no random bytes to give.
std::string newWebToken();
// 32 lowercase hex digits: what newWebToken makes and settings.ini may hold.
bool isWebToken(std::string_view text);
// Compares in time that depends only on the expected token's length, so that
// how long a refusal takes says nothing of how much of a guess was right.
bool tokenMatches(std::string_view given, std::string_view expected);

}  // namespace tessivane
