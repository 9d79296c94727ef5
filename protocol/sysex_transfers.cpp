/*
 * Gathers pieces in one buffer and reports each transfer through the callback.
 */
#include "protocol/sysex_transfers.h"

namespace tessivane {

void SysexTransfers::add(std::span<const std::uint8_t> piece, const Done& done) {
    if (piece.empty()) {
        return;
    }
    // An F0 closes whatever is held, even without its F7.
    if (piece.front() == kSysexStart || held_.size() + piece.size() > kLongestHeld) {
        finish(done);
    }
    if (piece.size() > kLongestHeld) {
        done(piece);
        return;
    }
    held_.insert(held_.end(), piece.begin(), piece.end());
    if (piece.back() == kSysexEnd) {
        finish(done);
    }
}

void SysexTransfers::finish(const Done& done) {
    if (held_.empty()) {
        return;
    }
    // The span views held_, which is cleared next, so the callback must copy what it keeps.
    done(held_);
    held_.clear();
}

}  // namespace tessivane
