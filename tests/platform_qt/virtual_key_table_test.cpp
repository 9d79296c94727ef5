// The one table from keys to Windows virtual-key codes, seen from both ends:
// Qt keys of the program's own windows and X11 keysyms of the whole display.
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include <Qt>

#include "platform/qt/virtual_key_table.h"

namespace tessivane::testing {
namespace {

// Copies the codes into a vector, which gtest can compare and print; their order counts in the
// comparison.
std::vector<int> codes(const VirtualKeys& keys) {
    return {keys.begin(), keys.end()};
}

// The keypad flag is part of the question, since Qt gives one key value for two physical keys:
// Key_5 is 0x65 with it and 0x35 without. An empty `expected` means the key has no code.
struct QtCase {
    const char* what;
    int qtKey;
    bool keypad;
    std::vector<int> expected;
};

// Keypad digits run up from 0x60, so 9 gives 0x69, and function keys from 0x70, so F24 gives 0x70
// + 23 = 0x87. Qt reports the shifted symbol, so the table has to lead it back to its key:
// Key_Percent gives 0x35, the code of main-row 5. Key_Asterisk is 0x6A on the keypad but 0x38, the
// 8 key, elsewhere. With NumLock off a keypad key gives the code of its navigation twin, as End
// does with 0x23 either way.
TEST(VirtualKeyTableTest, QtKeys) {
    const QtCase cases[] = {
        {"keypad 5, NumLock on", Qt::Key_5, true, {0x65}},
        {"main-row 5", Qt::Key_5, false, {0x35}},
        {"shifted main-row 5", Qt::Key_Percent, false, {0x35}},
        {"keypad 0, NumLock on", Qt::Key_0, true, {0x60}},
        {"keypad 9, NumLock on", Qt::Key_9, true, {0x69}},
        {"keypad minus", Qt::Key_Minus, true, {0x6D}},
        {"main minus", Qt::Key_Minus, false, {0xBD}},
        {"shifted main minus", Qt::Key_Underscore, false, {0xBD}},
        {"keypad plus", Qt::Key_Plus, true, {0x6B}},
        {"shifted main equals", Qt::Key_Plus, false, {0xBB}},
        {"keypad multiply", Qt::Key_Asterisk, true, {0x6A}},
        {"shifted main-row 8", Qt::Key_Asterisk, false, {0x38}},
        {"keypad divide", Qt::Key_Slash, true, {0x6F}},
        {"keypad decimal", Qt::Key_Period, true, {0x6E}},
        {"keypad 1, NumLock off", Qt::Key_End, true, {0x23}},
        {"keypad 8, NumLock off", Qt::Key_Up, true, {0x26}},
        {"keypad 5, NumLock off", Qt::Key_Clear, true, {0x0C}},
        {"keypad 0, NumLock off", Qt::Key_Insert, true, {0x2D}},
        {"keypad decimal, NumLock off", Qt::Key_Delete, true, {0x2E}},
        {"End", Qt::Key_End, false, {0x23}},
        {"Enter", Qt::Key_Return, false, {0x0D}},
        {"keypad Enter", Qt::Key_Enter, true, {0x0D}},
        {"Control, no side", Qt::Key_Control, false, {0x11}},
        {"letter", Qt::Key_Q, false, {0x51}},
        {"F1", Qt::Key_F1, false, {0x70}},
        {"F24", Qt::Key_F24, false, {0x87}},
        {"Shift+Tab", Qt::Key_Backtab, false, {0x09}},
        {"play/pause", Qt::Key_MediaTogglePlayPause, false, {0xB3}},
        {"backslash", Qt::Key_Bar, false, {0xDC}},
        {"no such key", Qt::Key_F25, false, {}},
        {"no such keypad key", Qt::Key_Equal, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(virtualKeysForQtKey(c.qtKey, c.keypad)), c.expected) << c.what;
    }
}

// No keypad flag is needed here, because X11 has separate keysyms for the keypad, such as XK_KP_5
// beside XK_5.
struct KeysymCase {
    const char* what;
    unsigned long keysym;
    std::vector<int> expected;
};

// A modifier keysym names its side, so it gives two codes, the general one first: XK_Control_L
// gives 0x11 and then 0xA2, where Qt's Key_Control gives 0x11 alone. Shifted symbols are left out
// on this side: XK_percent gives nothing, though Key_Percent gives 0x35, because lookups use the
// unshifted keysym.
TEST(VirtualKeyTableTest, Keysyms) {
    const KeysymCase cases[] = {
        {"keypad 5, NumLock on", XK_KP_5, {0x65}},
        {"keypad 5, NumLock off", XK_KP_Begin, {0x0C}},
        {"main-row 5", XK_5, {0x35}},
        {"keypad 0, NumLock on", XK_KP_0, {0x60}},
        {"keypad minus", XK_KP_Subtract, {0x6D}},
        {"main minus", XK_minus, {0xBD}},
        {"keypad plus", XK_KP_Add, {0x6B}},
        {"keypad separator", XK_KP_Separator, {0x6C}},
        {"keypad 1, NumLock off", XK_KP_End, {0x23}},
        {"keypad 8, NumLock off", XK_KP_Up, {0x26}},
        {"keypad 2, NumLock off", XK_KP_Down, {0x28}},
        {"keypad 0, NumLock off", XK_KP_Insert, {0x2D}},
        {"keypad decimal, NumLock off", XK_KP_Delete, {0x2E}},
        {"Enter", XK_Return, {0x0D}},
        {"keypad Enter", XK_KP_Enter, {0x0D}},
        {"left Control", XK_Control_L, {0x11, 0xA2}},
        {"right Shift", XK_Shift_R, {0x10, 0xA1}},
        {"right Alt", XK_Alt_R, {0x12, 0xA5}},
        {"letter", XK_z, {0x5A}},
        {"F1", XK_F1, {0x70}},
        {"F24", XK_F24, {0x87}},
        {"apostrophe", XK_apostrophe, {0xDE}},
        {"volume up", XF86XK_AudioRaiseVolume, {0xAF}},
        {"no such key", XK_F25, {}},
        {"shifted symbol, never asked for", XK_percent, {}},
    };
    for (const auto& c : cases) {
        // A failed case does not stop the loop, and its label tells which row it was.
        EXPECT_EQ(codes(virtualKeysForKeysym(c.keysym)), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tessivane::testing
