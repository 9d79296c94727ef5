// Recognises the two messages the simulated unit acts on: a key message and
// the screen request. The device byte is not checked, as the unit ignores it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tessivane::sim {

struct UnitMessage {
    enum class Kind { Key, ScreenRequest };
    Kind kind;
    std::uint32_t keyStateWord = 0;  // for Kind::Key
};

// `message` is one whole SysEx message, F0 to F7. Nothing for anything else.
std::optional<UnitMessage> recogniseUnitMessage(std::span<const std::uint8_t> message);

// The parameter index whose key-state word is `word`; nothing for words no key sends.
std::optional<int> keyIndexForWord(std::uint32_t word);

}  // namespace tessivane::sim
