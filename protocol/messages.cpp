/*
 * Recognizes screen dumps in received bytes by the F0 and the code four bytes later; the bytes
 * between are not compared.
 */
#include "protocol/messages.h"

namespace tessivane {

bool isDumpStart(std::span<const std::uint8_t> bytes, std::size_t i) {
    return i + 4 < bytes.size() && bytes[i] == kSysexStart && bytes[i + 4] == kScreenDumpCode;
}

std::optional<std::size_t> findFirstDumpStart(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (isDumpStart(bytes, i)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findLastDumpStart(std::span<const std::uint8_t> bytes) {
    // The decrement inside the test lets the unsigned index run from size - 1 down to 0 and skips
    // an empty span.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (isDumpStart(bytes, i)) {
            return i;
        }
    }
    return std::nullopt;
}

bool holdsWholeDumpAtLastStart(std::span<const std::uint8_t> bytes) {
    const auto start = findLastDumpStart(bytes);
    // The length test comes first, so the F7 lookup stays inside the span.
    return start && bytes.size() - *start >= kDumpLength &&
           bytes[*start + kDumpLength - 1] == kSysexEnd;
}

}  // namespace tessivane
