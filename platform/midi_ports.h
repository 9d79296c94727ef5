// The MIDI input and output as the program uses them: a list of ports, at
// most one open port each, whole messages out and messages or System
// Exclusive pieces in. Implemented on RtMidi; faked in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_message_out.h"
#include "platform/sysex_out.h"

namespace tessivane {

// The names other MIDI programs see for our two clients.
inline constexpr const char* kRtMidiInputClientName = "RtMidi Input Client";
inline constexpr const char* kRtMidiOutputClientName = "RtMidi Output Client";

class MidiPorts {
  public:
    virtual ~MidiPorts() = default;
    // The names of the ports present now, in the library's port order.
    virtual std::vector<std::string> portNames() = 0;
    // Closes the open port, if any.
    virtual void closePort() = 0;
    // Opens port `index` of portNames() under the local name `portName`.
    // False when it cannot (the library has printed why); no port is open then.
    virtual bool openPort(unsigned index, const std::string& portName) = 0;
    // Opens a port of this client's own, named `portName`, for other programs
    // to connect to (the simulated unit offers its ports this way). False when
    // the MIDI system cannot.
    virtual bool openVirtualPort(const std::string& portName) = 0;
};

class MidiInput : public MidiPorts {
  public:
    // Called on the library's thread for every message or System Exclusive
    // piece. `timeStamp` is in seconds since the previous message.
    using Handler =
        std::function<void(double timeStamp, const std::uint8_t* bytes, std::size_t size)>;
    // An empty handler cancels; once this returns, no call of the old handler
    // is running or will start.
    virtual void setHandler(Handler handler) = 0;
};

class MidiOutput : public MidiPorts, public MidiMessageOut, public SysexOut {
  public:
    void sendSysex(const std::uint8_t* data, std::size_t size) override { sendMessage(data, size); }
};

// The two MIDI objects; either is absent when the MIDI system could not start.
struct MidiClients {
    std::unique_ptr<MidiInput> input;
    std::unique_ptr<MidiOutput> output;
};

}  // namespace tessivane
