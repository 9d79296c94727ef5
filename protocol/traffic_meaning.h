// What the bytes exchanged with the unit mean, in the words of the traffic
// log: a person diagnosing a link reads these lines, not hex dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessivane {

// The unit answers a screen request it could not serve with a reply of about
// 35 bytes; a fresh request then usually gets the screen, so the serial link
// asks again after a transfer of one of these lengths.
inline constexpr std::size_t kShortReplyShortest = 34;
inline constexpr std::size_t kShortReplyLongest = 36;

constexpr bool isShortReplyLength(std::size_t length) {
    return length >= kShortReplyShortest && length <= kShortReplyLongest;
}

// How bytes from the unit arrived. Only the serial link retries after a short
// reply, so the same bytes mean a little more on it.
enum class TransferLink { Serial, Sysex };

// One message to the unit: "key Program", "keys 0xFFF7FFFE" for a key word
// that is no key of the table, "screen request", else "N bytes".
std::string describeSent(std::span<const std::uint8_t> message);

// One transfer from the unit, in order: "dump of 3872 bytes" for each whole
// dump, "garbage of N bytes" for each run of bytes around them that holds
// none; on the serial link a whole transfer of a short reply's length is
// "short reply of N bytes". Nothing for no bytes.
std::vector<std::string> describeReceived(std::span<const std::uint8_t> transfer,
                                          TransferLink link);

}  // namespace tessivane
