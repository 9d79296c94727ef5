// Puts a SimulatedUnit on a pseudo-terminal, so that a program can open the
// slave device as if it were the serial port the unit is cabled to. A thread
// reads what arrives, feeds the unit and sends its replies at the unit's real
// line rate. After a reply that hangs up, the server opens a new pseudo-terminal
// and, when given a link path, points that stable link at the new slave.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "sim/line_pacer.h"
#include "sim/misbehaviour.h"
#include "sim/pseudo_terminal.h"
#include "sim/simulated_unit.h"

namespace tessivane::sim {

struct PtyUnitServerOptions {
    // Symbolic link kept pointing at the current slave device; empty = none.
    std::filesystem::path linkPath;
    double bytesPerSecond = kUnitLineBytesPerSecond;
};

class PtyUnitServer {
  public:
    // Opens the pseudo-terminal and starts serving; throws std::system_error
    // when no pseudo-terminal can be had. `unit` must outlive the server.
    explicit PtyUnitServer(SimulatedUnit& unit, PtyUnitServerOptions options = {});
    // Stops, and removes the link if it still points at this server's line.
    ~PtyUnitServer();
    PtyUnitServer(const PtyUnitServer&) = delete;
    PtyUnitServer& operator=(const PtyUnitServer&) = delete;

    // Ends the serving thread and joins it; a reply in progress is cut off
    // after its current chunk. Call from the owning thread; later calls do nothing.
    void stop();

    // The current slave device, relative to /dev ("pts/3") and absolute.
    std::string slaveName() const;
    std::string slavePath() const;
    const std::filesystem::path& linkPath() const { return options_.linkPath; }
    // Pseudo-terminals opened so far: 1, plus one for every hang-up.
    int linesOpened() const { return linesOpened_.load(); }

  private:
    void run();
    void servePass(std::vector<std::uint8_t>& buffer);
    void answer(std::span<const std::uint8_t> bytes);
    bool writeChunk(std::span<const std::uint8_t> chunk);
    void replaceLine();
    void publishLine();
    void pause(std::chrono::milliseconds duration) const;

    SimulatedUnit& unit_;
    const PtyUnitServerOptions options_;
    const LinePacer pacer_;
    PseudoTerminal pty_;  // after construction only the serving thread touches it
    mutable std::mutex pathMutex_;
    std::string slavePath_;
    std::atomic<int> linesOpened_{0};
    StopSignal stop_;
    std::thread thread_;
};

}  // namespace tessivane::sim
