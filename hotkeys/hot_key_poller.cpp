/*
 * Walks the binding table once per pass, asks the keyboard for each key's press and then for its
 * section's prefixes, and hands a full hit to the press callback.
 */
#include "hotkeys/hot_key_poller.h"

namespace tessivane {

namespace {

// Relies on the rows of kHotKeys standing in enumerator order.
HotKeySection sectionOf(HotKey key) {
    return kHotKeys[static_cast<std::size_t>(key)].section;
}

}  // namespace

// A key is queried before its prefixes, so a hit whose prefixes are not held
// is spent.
void HotKeyPoller::pollHotKeys() {
    for (const HotKeyBinding& binding : kHotKeyBindings) {
        if (isHotKeyHit(deps_.config.key(binding.key)) && prefixesHeld(sectionOf(binding.key))) {
            deps_.pressPanelKey(binding.paramIndex);
        }
    }
}

bool HotKeyPoller::isHotKeyHit(std::int32_t virtualKey) {
    if (deps_.hotkeysEnabled.get() == 0 || virtualKey == 0) {
        return false;
    }
    // With no programInFront callback set, the program counts as not in front.
    if (deps_.config.onlyWhenForeground() && !(deps_.programInFront && deps_.programInFront())) {
        return false;
    }
    return deps_.keyboard.takePressed(virtualKey);
}

bool HotKeyPoller::prefixesHeld(HotKeySection section) {
    if (!deps_.config.requirePrefixes()) {
        return true;
    }
    // Stops at the first prefix not held, so later slots are not queried.
    for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
        const std::int32_t prefix = deps_.config.prefix(section, slot);
        if (prefix != 0 && !deps_.keyboard.takeDownOrPressed(prefix)) {
            return false;
        }
    }
    return true;
}

}  // namespace tessivane
