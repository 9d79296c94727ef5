/*
 * Counts overlapping holds on the hot-key switch: the first saves and clears it, the last restores
 * it.
 */
#include "hotkeys/hot_key_suspension.h"

namespace tessivane {

HotKeySuspension::Hold& HotKeySuspension::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The other hold still counts here, so replacing one hold by another leaves the switch
        // off.
        release();
        owner_ = other.owner_;
        other.owner_ = nullptr;
    }
    return *this;
}

void HotKeySuspension::Hold::release() {
    if (owner_ != nullptr) {
        owner_->end();
        // Makes a second release, or the destructor's, do nothing.
        owner_ = nullptr;
    }
}

HotKeySuspension::Hold HotKeySuspension::hold() {
    if (holds_++ == 0) {
        savedHotkeysEnabled_ = hotkeysEnabled_.get();
        hotkeysEnabled_ = 0;
    }
    return Hold(*this);
}

void HotKeySuspension::end() {
    if (--holds_ == 0) {
        hotkeysEnabled_ = savedHotkeysEnabled_;
    }
}

}  // namespace tessivane
