// Where the controller reports every message it exchanges with the unit, for
// diagnosis. Calls come from the poll thread, the GUI thread, the serial worker
// and the MIDI input thread; an implementation must never hold a press up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "controller/link_mode.h"
#include "protocol/traffic_meaning.h"

namespace tessivane {

class TrafficLog {
  public:
    virtual ~TrafficLog() = default;
    // The link the messages that follow use, e.g. "serial pts/3".
    virtual void link(std::string_view description) = 0;
    // One message handed to the link.
    virtual void sent(std::span<const std::uint8_t> message) = 0;
    // One transfer from the unit, as its receiver saw it end.
    virtual void received(std::span<const std::uint8_t> transfer, TransferLink link) = 0;
    // A browser's connection to the web remote ("127.0.0.1:41234"), opened
    // or closed; never its secret.
    virtual void browser(std::string_view /*address*/, bool /*opened*/) {}
};

class NoTrafficLog : public TrafficLog {
  public:
    void link(std::string_view) override {}
    void sent(std::span<const std::uint8_t>) override {}
    void received(std::span<const std::uint8_t>, TransferLink) override {}
};

// "serial pts/3", "sysex" or "none".
inline std::string describeLink(LinkMode mode, std::string_view serialPort) {
    switch (mode) {
        case LinkMode::Serial:
            return "serial " + std::string(serialPort);
        case LinkMode::Sysex:
            return "sysex";
        case LinkMode::None:
            break;
    }
    return "none";
}

}  // namespace tessivane
