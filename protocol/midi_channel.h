// The channel of short MIDI messages: the input filter and the output channel
// the MIDI thru applies. Channels are numbered 1 to 16 here, 0 meaning "all".
#pragma once

#include <cstdint>

namespace tessivane {

inline constexpr std::uint16_t kAllMidiChannels = 0;

constexpr bool isChannelMessage(std::uint8_t status) {
    return status >= 0x80 && status <= 0xEF;
}

// Whether a message with this first byte passes an input set to `channel`.
// Only the low nibble is looked at, as the unit's remote does: with a channel
// set, system messages pass only when their low nibble happens to match.
constexpr bool passesInputChannel(std::uint8_t status, std::uint16_t channel) {
    return channel == kAllMidiChannels || (status & 0x0F) + 1 == channel;
}

// The status byte a message leaves with when the output is set to `channel`:
// channel messages take that channel, everything else is left alone, and so is
// any message when the output is "all" (or holds a value no channel has).
constexpr std::uint8_t statusForOutputChannel(std::uint8_t status, std::uint16_t channel) {
    if (!isChannelMessage(status) || channel < 1 || channel > 16) {
        return status;
    }
    return static_cast<std::uint8_t>((status & 0xF0) | (channel - 1));
}

}  // namespace tessivane
