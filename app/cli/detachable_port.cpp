/*
 * Forwards port traffic until detached_ is set, cutting a long read into short ones so that the
 * flag is looked at between them. setTimeout() remembers the wait asked for and gives the port a
 * slice instead; read() turns the remembered wait into a deadline.
 */
#include "app/cli/detachable_port.h"

#include <algorithm>
#include <cstdint>

namespace tessivane::cli {

namespace {
using Clock = std::chrono::steady_clock;

// constant + multiplier * count milliseconds, without wrapping.
std::chrono::milliseconds readBudget(const SerialTimeouts& timeouts, std::size_t count) {
    // Capping count at 2^31 keeps the product within 64 bits. Constant 50, multiplier 10 and count
    // 4 give 90 ms.
    const std::uint64_t perByte = std::uint64_t{timeouts.readMultiplier} *
                                  std::min<std::uint64_t>(count, std::uint64_t{1} << 31);
    return std::chrono::milliseconds(timeouts.readConstant + perByte);
}
}  // namespace

std::size_t DetachablePort::available() {
    return detached_.load() ? 0 : port_.available();
}

std::size_t DetachablePort::read(std::vector<std::uint8_t>& buffer, std::size_t size) {
    SerialTimeouts asked;
    {
        std::lock_guard lock(timeoutsMutex_);
        asked = asked_;
    }
    const auto deadline = Clock::now() + readBudget(asked, size);
    std::size_t got = 0;
    while (!detached_.load() && got < size) {
        got += port_.read(buffer, size - got);
        // Tested after the read, so a budget of zero still takes what one read delivers.
        if (Clock::now() >= deadline) {
            break;
        }
    }
    return got;
}

std::size_t DetachablePort::write(const std::uint8_t* data, std::size_t size) {
    return detached_.load() ? 0 : port_.write(data, size);
}

// The port itself waits one slice per read; the whole wait asked for is
// counted out in read().
void DetachablePort::setTimeout(const SerialTimeouts& timeouts) {
    {
        std::lock_guard lock(timeoutsMutex_);
        asked_ = timeouts;
    }
    // Both zero means no waiting, which must stay zero and not become a slice.
    const bool waits = timeouts.readConstant != 0 || timeouts.readMultiplier != 0;
    SerialTimeouts sliced = timeouts;
    sliced.readConstant = waits ? static_cast<std::uint32_t>(kReadSlice.count()) : 0;
    sliced.readMultiplier = 0;
    port_.setTimeout(sliced);
}

}  // namespace tessivane::cli
