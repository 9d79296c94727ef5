/*
 * Turns the text of the delay field into a 32-bit number of milliseconds or refuses it, and words
 * the sentence that names the upper limit. Both functions take that limit from
 * kLongestScreenRequestDelay.
 */
#include "settings/screen_request_delay.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tessivane {

std::string screenRequestDelayRangeText() {
    return "Enter a whole number of milliseconds up to " +
           std::to_string(kLongestScreenRequestDelay) + ".";
}

std::optional<std::int32_t> parseScreenRequestDelay(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const bool allDigits = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // A bare sign leaves nothing here, and a second sign is no digit: "+-5" arrives as "-5" and is
    // refused.
    if (text.empty() || !allDigits) {
        return std::nullopt;
    }
    // Magnitude in 64 bits so that -2147483648 fits before the sign is applied.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // 2147483648 passes here with either sign; with a minus it is the lowest 32-bit value, without
    // one it fails the limit below.
    if (magnitude > std::uint64_t{1} << 31) {
        return std::nullopt;
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value > kLongestScreenRequestDelay) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace tessivane
