/*
 * Keeps two marks per virtual key: held now, and pressed but not yet taken. Key events set and
 * clear them, and the take methods consume the press mark in one atomic step, so one press is not
 * reported twice. A tap that ends before anyone asks still counts, because release leaves the
 * press mark.
 */
#include "platform/keyboard_state.h"

namespace tessivane {

std::atomic<std::uint8_t>* KeyMarks::slot(int virtualKey) {
    // Key 0 and out-of-range codes get no slot; callers then do nothing or return false.
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount) {
        return nullptr;
    }
    return &bits_[static_cast<std::size_t>(virtualKey)];
}

const std::atomic<std::uint8_t>* KeyMarks::slot(int virtualKey) const {
    return const_cast<KeyMarks*>(this)->slot(virtualKey);
}

bool KeyMarks::takePressed(int virtualKey) {
    auto* bits = slot(virtualKey);
    return bits != nullptr &&
           (bits->fetch_and(static_cast<std::uint8_t>(~kPressed)) & kPressed) != 0;
}

bool KeyMarks::takeDownOrPressed(int virtualKey) {
    auto* bits = slot(virtualKey);
    // Tests the marks from before the clearing, so a held key gives true on every call.
    return bits != nullptr && bits->fetch_and(static_cast<std::uint8_t>(~kPressed)) != 0;
}

void KeyMarks::keyDown(int virtualKey) {
    if (auto* bits = slot(virtualKey)) {
        bits->fetch_or(kDown | kPressed);
    }
}

void KeyMarks::keyUp(int virtualKey) {
    if (auto* bits = slot(virtualKey)) {
        bits->fetch_and(static_cast<std::uint8_t>(~kDown));
    }
}

void KeyMarks::keyRepeated(int virtualKey) {
    if (auto* bits = slot(virtualKey)) {
        // Leaves the press mark alone, so auto-repeat adds no new presses.
        bits->fetch_or(kDown);
    }
}

void KeyMarks::releaseAll() {
    for (auto& bits : bits_) {
        bits.fetch_and(static_cast<std::uint8_t>(~kDown));
    }
}

void KeyMarks::forgetPress(int virtualKey) {
    if (auto* bits = slot(virtualKey)) {
        bits->fetch_and(static_cast<std::uint8_t>(~kPressed));
    }
}

bool KeyMarks::isDown(int virtualKey) const {
    const auto* bits = slot(virtualKey);
    return bits != nullptr && (bits->load() & kDown) != 0;
}

}  // namespace tessivane
