// Byte strings exchanged with the unit: key messages, the screen request and
// recognition of a screen dump's start. Both links carry the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessivane {

inline constexpr std::uint8_t kSysexStart = 0xF0;
inline constexpr std::uint8_t kSysexEnd = 0xF7;
inline constexpr std::uint8_t kEventideId = 0x1C;
inline constexpr std::uint8_t kProductByte = 0x70;
inline constexpr std::uint8_t kKeyMessageCode = 0x01;
inline constexpr std::uint8_t kScreenRequestCode = 0x18;
inline constexpr std::uint8_t kScreenDumpCode = 0x17;

inline constexpr std::size_t kKeyMessageLength = 14;
inline constexpr std::size_t kScreenRequestLength = 6;
inline constexpr std::size_t kDumpLength = 3872;
inline constexpr std::size_t kDumpStartBytes = 5;  // F0 1C 70 device 17
// Bytes from the dump header up to, not including, the trailing byte pair and F7.
inline constexpr std::size_t kDumpPayloadMinimum = 3864;

// Every key message is followed by this pause on the sending thread.
inline constexpr int kKeyMessagePauseMs = 3;

using KeyMessage = std::array<std::uint8_t, kKeyMessageLength>;

inline constexpr std::array<std::uint8_t, kScreenRequestLength> kScreenRequest{
    kSysexStart, kEventideId, kProductByte, 0x00, kScreenRequestCode, kSysexEnd};

// The word a key message carries: a word of 0 stands for the single key bit
// `keyIndex` (modulo 32); any other word is sent unchanged.
constexpr std::uint32_t keyStateWordFor(int keyIndex, std::uint32_t keyStateWord) {
    if (keyStateWord != 0) {
        return keyStateWord;
    }
    const unsigned bit = static_cast<unsigned>(keyIndex) % 32u;
    return ~(1u << bit);
}

// F0 1C 70 00 01, the word as eight nibbles (most significant first), F7.
constexpr KeyMessage buildKeyMessage(std::uint32_t keyStateWord) {
    KeyMessage message{kSysexStart, kEventideId, kProductByte, 0x00, kKeyMessageCode};
    for (int nibble = 0; nibble < 8; ++nibble) {
        message[5 + nibble] = static_cast<std::uint8_t>((keyStateWord >> (28 - 4 * nibble)) & 0xF);
    }
    message[13] = kSysexEnd;
    return message;
}

// True when bytes[i] is F0 and bytes[i + 4] is 17, both inside the sequence.
bool isDumpStart(std::span<const std::uint8_t> bytes, std::size_t i);
std::optional<std::size_t> findFirstDumpStart(std::span<const std::uint8_t> bytes);
std::optional<std::size_t> findLastDumpStart(std::span<const std::uint8_t> bytes);

// True when the bytes from the last dump start on hold a whole dump: kDumpLength
// bytes, the last of them F7. A receiver need not wait for more then.
bool holdsWholeDumpAtLastStart(std::span<const std::uint8_t> bytes);

}  // namespace tessivane
