// The MIDI output as the controller's MIDI thru uses it: one whole message at
// a time. Sends nothing, and reports nothing, without an open port.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessivane {

class MidiMessageOut {
  public:
    virtual ~MidiMessageOut() = default;
    // One whole message (a System Exclusive message whole, from F0 to F7).
    // Returns once the driver has taken the message.
    virtual void sendMessage(const std::uint8_t* bytes, std::size_t size) = 0;
};

}  // namespace tessivane
