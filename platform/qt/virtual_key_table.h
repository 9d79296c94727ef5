// The Windows virtual-key codes hotkeys.ini speaks, for the keys a Linux
// keyboard has: by Qt key (the program's own windows) and by X11 keysym (the
// whole display). One key may stand for two codes, as on Windows: the left
// Control key is both Control (0x11) and Left Control (0xA2).
#pragma once

#include <array>
#include <cstddef>

namespace tessivane {

struct VirtualKeys {
    std::array<int, 2> codes{};
    std::size_t count = 0;
    const int* begin() const { return codes.data(); }
    const int* end() const { return codes.data() + count; }
};

// `keypad`: the event carried Qt::KeypadModifier. With NumLock off the
// keypad's digits arrive as navigation keys and map as such (keypad 1 is End).
VirtualKeys virtualKeysForQtKey(int qtKey, bool keypad);
// The keysym the key gives with the current NumLock state applied.
VirtualKeys virtualKeysForKeysym(unsigned long keysym);

}  // namespace tessivane
