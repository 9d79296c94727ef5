/*
 * Runs a small state machine over the incoming bytes: F0 opens a message, F7 closes it and hands
 * it to the caller, and the partial message stays in the members between calls.
 */
#include "sim/sysex_framer.h"

#include "protocol/messages.h"

namespace tessivane::sim {

std::vector<std::vector<std::uint8_t>> SysexFramer::push(std::span<const std::uint8_t> bytes) {
    std::vector<std::vector<std::uint8_t>> complete;
    for (const std::uint8_t byte : bytes) {
        if (byte == kSysexStart) {
            // An F0 inside an open message drops the partial one and starts afresh.
            current_.assign(1, byte);
            inMessage_ = true;
            continue;
        }
        if (!inMessage_) {
            continue;
        }
        // Up to 63 bytes are held before F7, so the longest message delivered has 64; a 64th byte
        // other than F7 abandons it.
        if (byte == kSysexEnd) {
            current_.push_back(byte);
            complete.push_back(std::move(current_));
            // The moved-from vector has unspecified contents, so it is cleared before reuse.
            reset();
        } else if (byte >= 0x80 || current_.size() + 1 >= kLongestMessage) {
            reset();  // a status byte or an endless message: wait for the next F0
        } else {
            current_.push_back(byte);
        }
    }
    return complete;
}

void SysexFramer::reset() {
    current_.clear();
    inMessage_ = false;
}

}  // namespace tessivane::sim
