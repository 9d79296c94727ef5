// What the MIDI input hands on: short messages for the MIDI thru, and whole
// screen dumps. The controller is the one target; the receiver knows only this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessivane {

// A status byte and up to two data bytes; bytes beyond `size` are 0.
struct ShortMidiMessage {
    std::array<std::uint8_t, 3> bytes{};
    std::size_t size = 0;
};

class MidiInputTarget {
  public:
    virtual ~MidiInputTarget() = default;
    // A short message that passed the input channel filter.
    virtual void midiMessageReceived(const ShortMidiMessage& message) = 0;
    // A whole dump, from its header on (the dump's start bytes left off).
    virtual void decodeScreenDump(const std::uint8_t* payload) = 0;
    // Every System Exclusive transfer from the MIDI input, dump or not, as
    // the traffic log reports it.
    virtual void sysexTransferReceived(std::span<const std::uint8_t>) {}
};

}  // namespace tessivane
