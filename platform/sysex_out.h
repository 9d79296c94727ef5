// The MIDI output as the controller uses it: one whole System Exclusive
// message at a time. Sends nothing, and reports nothing, without an open port.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessivane {

class SysexOut {
public:
    virtual ~SysexOut() = default;
    virtual void sendSysex(const std::uint8_t* data, std::size_t size) = 0;
};

class NoSysexOut : public SysexOut {
public:
    void sendSysex(const std::uint8_t*, std::size_t) override {}
};

}  // namespace tessivane
