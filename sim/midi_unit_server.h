// Puts a SimulatedUnit on MIDI ports: what arrives on the input is fed to the
// unit, and its replies leave on the output, whole or cut into pieces as the
// unit's own MIDI interface sends them. A thread of its own does the sending,
// so the MIDI library's thread never waits for the unit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi_ports.h"
#include "sim/simulated_unit.h"

namespace tessivane::sim {

struct MidiUnitServerOptions {
    // Bytes per MIDI message a reply is cut into; 0 sends each reply whole.
    std::size_t pieceSize = 0;
    // Time between two messages out. A JACK period of 1024 frames at 48 kHz
    // lasts 21 ms and carries about 4 KiB of MIDI, so a dump (3872 bytes)
    // needs a period to itself; what does not fit is dropped by the library.
    std::chrono::milliseconds messageGap{30};
};

class MidiUnitServer {
  public:
    // Serves until stop(); `unit`, `input` and `output` must outlive the server.
    MidiUnitServer(SimulatedUnit& unit, MidiInput& input, MidiOutput& output,
                   MidiUnitServerOptions options = {});
    ~MidiUnitServer();
    MidiUnitServer(const MidiUnitServer&) = delete;
    MidiUnitServer& operator=(const MidiUnitServer&) = delete;

    // Removes the input handler and ends the sending thread. Later calls do nothing.
    void stop();

  private:
    // Messages waiting for the unit; more than this is a flood, and the rest
    // is dropped rather than queued without end.
    static constexpr std::size_t kLongestQueue = 256;

    void receive(const std::uint8_t* bytes, std::size_t size);
    void run();
    void send(const std::vector<std::uint8_t>& reply);
    // Waits `gap` unless stopping; false when stopping.
    bool pause(std::chrono::milliseconds gap);

    SimulatedUnit& unit_;
    MidiInput& input_;
    MidiOutput& output_;
    const MidiUnitServerOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> incoming_;  // guarded by mutex_
    bool stopping_ = false;                           // guarded by mutex_
    std::thread thread_;
};

}  // namespace tessivane::sim
