// The unit's end of a serial cable, played by a tool on a pseudo-terminal:
// whole messages (F0 ... F7) as they arrive, each with the time its last
// byte was read, and the simulated unit to answer them as the unit would.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_unit.h"
#include "tests/platform/pseudo_terminal.h"

namespace tessivane::bench {

struct LineMessage {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point lastByte;

    bool isKey() const;
    bool isScreenRequest() const;
};

class UnitLine {
  public:
    using Clock = std::chrono::steady_clock;

    // The port the program opens.
    std::string devicePath() const { return pty_.devicePath(); }
    sim::SimulatedUnit& unit() { return unit_; }

    // The next whole message; nothing once `deadline` passes.
    std::optional<LineMessage> next(Clock::time_point deadline);
    // The next key message; screen requests on the way are answered whole.
    std::optional<LineMessage> nextKey(Clock::time_point deadline);
    // Waits for the next screen request and answers it whole; false when
    // none came by `deadline`.
    bool answerScreenRequest(Clock::time_point deadline);
    // Sends every byte, or throws ToolFailure after 5 s.
    void send(const std::vector<std::uint8_t>& bytes);

  private:
    testing::PseudoTerminal pty_;
    sim::SimulatedUnit unit_;
    std::vector<std::uint8_t> pending_;
    Clock::time_point lastRead_;
};

}  // namespace tessivane::bench
