// Mirrors what a SimulatedUnit receives and shows into files, for a test
// driving a whole program against the unit: one line per received key
// ("key Program") and per screen request ("screen request"), and the current
// screen as a PNG rewritten after every change.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "sim/simulated_unit.h"

namespace tessivane::sim {

class UnitRecorder {
  public:
    // Empty paths turn that part off. The log is appended to.
    UnitRecorder(std::string logPath, std::string screenPngPath);

    // Records what happened since the last call; call from one thread only.
    void poll(const SimulatedUnit& unit);

  private:
    void logNewMessages(const SimulatedUnit& unit);
    void writeScreenIfChanged(const SimulatedUnit& unit);

    std::ofstream log_;
    std::string screenPngPath_;
    std::size_t messagesLogged_ = 0;
    std::vector<std::uint8_t> lastScreen_;
    bool screenWritten_ = false;
};

}  // namespace tessivane::sim
