/*
 * Forwards each write, then recognises screen requests and key messages by their length and the
 * byte at index 4.
 */
#include "app/cli/observed_serial_port.h"

#include "protocol/messages.h"

namespace tessivane::cli {

std::size_t ObservedSerialPort::write(const std::uint8_t* data, std::size_t size) {
    const std::size_t written = port_.write(data, size);
    // Length is compared first, so shorter data is never indexed at 4.
    if (size == kScreenRequestLength && data[4] == kScreenRequestCode) {
        lastScreenRequest_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    } else if (size == kKeyMessageLength && data[4] == kKeyMessageCode) {
        keyMessages_.fetch_add(1);
    }
    return written;
}

}  // namespace tessivane::cli
