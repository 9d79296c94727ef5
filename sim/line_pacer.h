// Sends a reply no faster than the unit's serial line would carry it:
// 115200 baud with 8 data bits, no parity and 2 stop bits, 11 bit times a byte.
// The clock and the sleep are injected so the arithmetic can be checked
// without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tessivane::sim {

inline constexpr double kUnitLineBytesPerSecond = 115200.0 / 11.0;
inline constexpr std::size_t kPacedChunkBytes = 64;  // about 6 ms of line time

// How long the line takes to carry `bytes` bytes.
std::chrono::nanoseconds lineTime(std::size_t bytes, double bytesPerSecond);

class LinePacer {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sleeper = std::function<void(std::chrono::nanoseconds)>;
    // Hands one chunk to the line; false ends the reply (line gone, stop asked).
    using ChunkWriter = std::function<bool(std::span<const std::uint8_t>)>;

    LinePacer(double bytesPerSecond, std::size_t chunkBytes, Clock clock, Sleeper sleep);

    // Writes `bytes` in chunks, each no sooner than the line has carried the
    // bytes before it, counted from the start of the reply; then waits until
    // the line has carried the last byte, so that replies never overlap.
    // Lateness is made up by skipping sleeps, which keeps the average rate.
    // False when the writer ended the reply early.
    bool send(std::span<const std::uint8_t> bytes, const ChunkWriter& write) const;

  private:
    void waitUntil(std::chrono::steady_clock::time_point due) const;

    double bytesPerSecond_;
    std::size_t chunkBytes_;
    Clock clock_;
    Sleeper sleep_;
};

// A pacer on the steady clock and real sleeps.
LinePacer realTimeLinePacer(double bytesPerSecond = kUnitLineBytesPerSecond);

}  // namespace tessivane::sim
