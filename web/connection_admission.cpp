/*
 * Counts the open connections in total and by address. Each successful admit() needs one release()
 * with the same address text, which keeps open_ equal to the sum of the map's counts.
 */
#include "web/connection_admission.h"

namespace tessivane {

bool ConnectionAdmission::admit(const std::string& address) {
    if (open_ >= total_ || openFrom(address) >= perAddress_) {
        return false;
    }
    ++byAddress_[address];
    ++open_;
    return true;
}

void ConnectionAdmission::release(const std::string& address) {
    const auto found = byAddress_.find(address);
    if (found == byAddress_.end()) {
        // No place is held here, so open_ must not drop.
        return;
    }
    if (--found->second == 0) {
        byAddress_.erase(found);
    }
    --open_;
}

std::size_t ConnectionAdmission::openFrom(const std::string& address) const {
    const auto found = byAddress_.find(address);
    return found == byAddress_.end() ? 0 : found->second;
}

}  // namespace tessivane
