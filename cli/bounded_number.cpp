/*
 * Refuses a text that is too long before parsing it, then accepts it only if the whole of it is a
 * number within the limits.
 */
#include "cli/bounded_number.h"

#include <charconv>
#include <cstddef>

namespace tessivane::cli {

namespace {
// Starts at 1, so 0 counts as one digit.
std::size_t digitsOf(std::uint32_t number) {
    std::size_t digits = 1;
    for (; number >= 10; number /= 10) {
        ++digits;
    }
    return digits;
}
}  // namespace

std::optional<std::uint32_t> boundedNumber(std::string_view text, std::uint32_t lowest,
                                           std::uint32_t highest) {
    if (text.empty() || text.size() > digitsOf(highest)) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // "3x" parses as 3 but stops before the x, so it is refused; a value too big for 32 bits comes
    // back as an error.
    if (error != std::errc{} || stop != end || number < lowest || number > highest) {
        return std::nullopt;
    }
    return number;
}

}  // namespace tessivane::cli
