/*
 * Paces a reply by giving each chunk a due time computed from the bytes before it, and sleeping
 * only while that time is still ahead. The clock and sleeper passed in are the sole source of
 * time.
 */
#include "sim/line_pacer.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace tessivane::sim {

std::chrono::nanoseconds lineTime(std::size_t bytes, double bytesPerSecond) {
    const double seconds = static_cast<double>(bytes) / bytesPerSecond;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
}

// A chunk size of 0 is raised to 1, as the loop in send() would otherwise never advance.
LinePacer::LinePacer(double bytesPerSecond, std::size_t chunkBytes, Clock clock, Sleeper sleep)
    : bytesPerSecond_(bytesPerSecond),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      clock_(std::move(clock)),
      sleep_(std::move(sleep)) {}

bool LinePacer::send(std::span<const std::uint8_t> bytes, const ChunkWriter& write) const {
    const auto start = clock_();
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunkBytes_) {
        // Due times count from the start, not from the previous chunk, so oversleeping does not
        // add up. At 64-byte chunks and the default rate, the third is due after 128 bytes, about
        // 12.2 ms.
        waitUntil(start + lineTime(offset, bytesPerSecond_));
        const std::size_t length = std::min(chunkBytes_, bytes.size() - offset);
        if (!write(bytes.subspan(offset, length))) {
            return false;
        }
    }
    waitUntil(start + lineTime(bytes.size(), bytesPerSecond_));
    return true;
}

void LinePacer::waitUntil(std::chrono::steady_clock::time_point due) const {
    const auto now = clock_();
    if (due > now) {
        sleep_(std::chrono::duration_cast<std::chrono::nanoseconds>(due - now));
    }
}

LinePacer realTimeLinePacer(double bytesPerSecond) {
    return LinePacer(
        bytesPerSecond, kPacedChunkBytes, [] { return std::chrono::steady_clock::now(); },
        [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); });
}

}  // namespace tessivane::sim
