/*
 * Checks one framed message by its length, header bytes and final F7, and yields either a screen
 * request or a key with its 32-bit word. The word travels as eight nibbles, and a separate table
 * lookup turns it into a key index.
 */
#include "sim/unit_message.h"

#include "protocol/key_table.h"
#include "protocol/messages.h"

namespace tessivane::sim {

namespace {
constexpr std::size_t kHeaderBytes = 5;  // F0 1C 70 device code
constexpr std::size_t kWordNibbles = 8;

bool hasEventideFrame(std::span<const std::uint8_t> message, std::uint8_t code) {
    // The size test comes first, which keeps the indexes up to 4 inside the message.
    return message.size() > kHeaderBytes && message[0] == kSysexStart &&
           message[1] == kEventideId && message[2] == kProductByte && message[4] == code &&
           message.back() == kSysexEnd;
}

std::optional<std::uint32_t> nibbleWord(std::span<const std::uint8_t> nibbles) {
    std::uint32_t word = 0;
    for (const std::uint8_t nibble : nibbles) {
        if (nibble > 0x0F) {
            return std::nullopt;
        }
        // The high nibble comes first: 01 then 02 gives 0x12, and eight nibbles fill the 32 bits
        // exactly.
        word = (word << 4) | nibble;
    }
    return word;
}
}  // namespace

std::optional<UnitMessage> recogniseUnitMessage(std::span<const std::uint8_t> message) {
    if (message.size() == kScreenRequestLength && hasEventideFrame(message, kScreenRequestCode)) {
        return UnitMessage{UnitMessage::Kind::ScreenRequest};
    }
    if (message.size() == kKeyMessageLength && hasEventideFrame(message, kKeyMessageCode)) {
        // The subspan needs at least 13 bytes, so this relies on the length test above.
        if (const auto word = nibbleWord(message.subspan(kHeaderBytes, kWordNibbles))) {
            return UnitMessage{UnitMessage::Kind::Key, *word};
        }
    }
    return std::nullopt;
}

std::optional<int> keyIndexForWord(std::uint32_t word) {
    for (const KeyInfo& info : kKeyTable) {
        // A word of 0 matches nothing, even where a table entry holds 0.
        if (info.word != 0 && info.word == word) {
            return info.index;
        }
    }
    return std::nullopt;
}

}  // namespace tessivane::sim
