// Hot-keys are held off while a dialog that takes typing is open, or while a
// program change is being keyed in. Several of them may overlap (Preferences
// opened over Program Change, a sequence outliving its dialog): the user's
// switch is saved when the first hold begins and put back when the last one
// ends, so no hold can save another's 0 as the user's choice.
// GUI thread only; the switch itself is read by the poll thread.
#pragma once

#include <cstdint>

#include "controller/app_settings.h"

namespace tessivane {

class HotKeySuspension {
  public:
    // One reason to keep hot-keys off; it ends with release() or its destruction.
    class Hold {
      public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        void release();
        bool isHeld() const { return owner_ != nullptr; }

      private:
        friend class HotKeySuspension;
        explicit Hold(HotKeySuspension& owner) : owner_(&owner) {}
        HotKeySuspension* owner_ = nullptr;
    };

    explicit HotKeySuspension(Flag& hotkeysEnabled) : hotkeysEnabled_(hotkeysEnabled) {}
    HotKeySuspension(const HotKeySuspension&) = delete;
    HotKeySuspension& operator=(const HotKeySuspension&) = delete;

    Hold hold();
    bool isSuspended() const { return holds_ > 0; }
    // The user's switch while suspended.
    std::uint8_t savedHotkeysEnabled() const { return savedHotkeysEnabled_; }

  private:
    void end();

    Flag& hotkeysEnabled_;
    int holds_ = 0;
    std::uint8_t savedHotkeysEnabled_ = 0;
};

}  // namespace tessivane
