// MIDI inputs and outputs whose port lists a test sets, noting each port opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_ports.h"

namespace tessivane::testing {

// Referred to, not copied, by the fake ports, so it must outlive them; a change to names shows in
// the next portNames() call.
struct FakeMidiPorts {
    std::vector<std::string> names;
    std::vector<int> opened;  // every port opened, in order
};

template <class Base>
class FakeMidi : public Base {
  public:
    explicit FakeMidi(FakeMidiPorts& ports) : ports_(ports) {}
    std::vector<std::string> portNames() override { return ports_.names; }
    void closePort() override {}
    // The index is not checked against names: an open succeeds and is noted even for a port that
    // is not in the list.
    bool openPort(unsigned index, const std::string&) override {
        ports_.opened.push_back(static_cast<int>(index));
        return true;
    }
    bool openVirtualPort(const std::string&) override { return false; }

  protected:
    FakeMidiPorts& ports_;
};

class FakeMidiInput : public FakeMidi<MidiInput> {
  public:
    using FakeMidi::FakeMidi;
    // The handler is dropped, so no message ever arrives through this input.
    void setHandler(Handler) override {}
};

class FakeMidiOutput : public FakeMidi<MidiOutput> {
  public:
    using FakeMidi::FakeMidi;
    void sendMessage(const std::uint8_t*, std::size_t) override {}
};

}  // namespace tessivane::testing
