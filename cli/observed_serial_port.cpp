/*
 * Recognises screen requests and key messages by their length and fifth byte as they are written,
 * and keeps counts and times in atomics that another thread can poll.
 */
#include "cli/observed_serial_port.h"

#include "protocol/messages.h"

namespace tessivane::cli {

std::optional<ObservedSerialPort::TimePoint> ObservedSerialPort::timeOf(
    const std::atomic<Ticks>& ticks) {
    const Ticks value = ticks.load();
    if (value == kNotYet) {
        return std::nullopt;
    }
    return TimePoint(std::chrono::steady_clock::duration(value));
}

std::size_t ObservedSerialPort::read(std::vector<std::uint8_t>& buffer, std::size_t size) {
    const std::size_t got = port_.read(buffer, size);
    if (got > 0) {
        lastBytesRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return got;
}

std::size_t ObservedSerialPort::write(const std::uint8_t* data, std::size_t size) {
    // The length is compared first, so data[4] is not read from a shorter message.
    const bool screenRequest = size == kScreenRequestLength && data[4] == kScreenRequestCode;
    // Refused requests are counted too. With a limit of 3, fetch_add returns 0, 1 and 2 for those
    // sent and 3 for the first one refused.
    if (screenRequest && screenRequests_.fetch_add(1) >= screenRequestLimit_.load()) {
        return 0;
    }
    const std::size_t written = port_.write(data, size);
    if (screenRequest) {
        const Ticks now = std::chrono::steady_clock::now().time_since_epoch().count();
        Ticks notYet = kNotYet;
        // Succeeds only while the field still holds kNotYet, so later requests leave the first
        // time alone.
        firstScreenRequest_.compare_exchange_strong(notYet, now);
        lastScreenRequest_.store(now);
    } else if (size == kKeyMessageLength && data[4] == kKeyMessageCode) {
        keyMessages_.fetch_add(1);
    }
    return written;
}

}  // namespace tessivane::cli
