// Joins the System Exclusive pieces the MIDI input hands over into the
// transfers the traffic log reports: a piece ending in F7 ends a transfer, and
// a piece starting with F0 starts a new one. The MIDI input gives at most 1024
// bytes at a time, so a dump comes as several pieces but is one transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "protocol/messages.h"

namespace tessivane {

class SysexTransfers {
  public:
    using Done = std::function<void(std::span<const std::uint8_t>)>;

    // The unit's input is never trusted to end: a transfer that would grow
    // past this is handed on as it stands and a new one begins.
    static constexpr std::size_t kLongestHeld = 2 * kDumpLength;

    // Adds one piece; `done` gets each transfer it ends (none, one or two).
    void add(std::span<const std::uint8_t> piece, const Done& done);

  private:
    void finish(const Done& done);

    std::vector<std::uint8_t> held_;
};

}  // namespace tessivane
