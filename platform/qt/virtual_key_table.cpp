/*
 * Looks up Windows virtual-key codes in one constant table, kRows, from either a Qt key or an X11
 * keysym. Both lookups walk the rows from the top, stop at the first whose range holds the key,
 * and let codesOf() build the answer from the distance into that range. A row may serve only one
 * of the lookups; a zero Qt key or keysym makes the other pass it over. Nothing here changes at
 * run time, so several threads may look up keys at once.
 */
#include "platform/qt/virtual_key_table.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <Qt>

namespace tessivane {
namespace {

// Which Qt events a row's Qt key answers: the keypad and the main keyboard
// share Qt keys (Key_5, Key_Minus) but not codes.
enum class Pad { kAny, kMain, kKeypad };

// `run` consecutive keys: code, keysym and Qt key each count up together
// (letters, digits, function keys). Zero keysym or Qt key: none on that side.
struct KeyRow {
    // Code of the first key in the run; codesOf() adds the key's distance from the start.
    int code;
    // Second code reported along with `code`, or zero for none. It does not count up, so it
    // belongs only in rows with a run of 1.
    int sidedCode;
    // At least 1: the lookups accept keys below start plus run, so a row with 0 would match
    // nothing.
    int run;
    unsigned long keysym;
    int qtKey;
    // Read by the Qt lookup alone; keysyms already differ between the keypad and the main keys
    // (XK_KP_5, XK_5).
    Pad pad;
};

constexpr KeyRow key(int code, unsigned long keysym, int qtKey, Pad pad = Pad::kAny) {
    return {code, 0, 1, keysym, qtKey, pad};
}
// Fits only ranges without gaps on each side in use: the run of 26 from 0x41, XK_a and Key_A makes
// the third letter 0x43, XK_c and Key_C.
constexpr KeyRow keys(int code, int run, unsigned long keysym, int qtKey, Pad pad) {
    return {code, 0, run, keysym, qtKey, pad};
}
// Also gives a code further Qt keys: Key_Exclam yields 0x31, just as Key_1 does from the digit
// row.
constexpr KeyRow qtOnly(int code, int qtKey, Pad pad = Pad::kAny) {
    return {code, 0, 1, 0, qtKey, pad};
}
// Serves the keypad's navigation keysyms. XK_KP_End needs a row of its own, while Key_End with the
// keypad modifier already matches the XK_End row, whose pad is kAny.
constexpr KeyRow keysymOnly(int code, unsigned long keysym) {
    return {code, 0, 1, keysym, 0, Pad::kAny};
}
// X11 tells left from right, Qt does not: the keysym stands for both codes.
constexpr KeyRow sided(int code, int sidedCode, unsigned long keysym) {
    return {code, sidedCode, 1, keysym, 0, Pad::kAny};
}

// The keypad with NumLock off sends navigation keysyms (XK_KP_End) and Qt
// navigation keys with the keypad modifier; both map as the navigation key,
// as Windows does. Qt's main-row symbols come shifted (Shift+5 is
// Key_Percent): a US layout's symbol stands for the key it is printed on.
constexpr KeyRow kRows[] = {
    key(0x08, XK_BackSpace, Qt::Key_Backspace),
    key(0x09, XK_Tab, Qt::Key_Tab),
    qtOnly(0x09, Qt::Key_Backtab),
    key(0x0C, XK_Clear, Qt::Key_Clear),
    keysymOnly(0x0C, XK_KP_Begin),
    key(0x0D, XK_Return, Qt::Key_Return),
    key(0x0D, XK_KP_Enter, Qt::Key_Enter),

    qtOnly(0x10, Qt::Key_Shift),
    qtOnly(0x11, Qt::Key_Control),
    qtOnly(0x12, Qt::Key_Alt),
    qtOnly(0x12, Qt::Key_AltGr),
    sided(0x10, 0xA0, XK_Shift_L),
    sided(0x10, 0xA1, XK_Shift_R),
    sided(0x11, 0xA2, XK_Control_L),
    sided(0x11, 0xA3, XK_Control_R),
    sided(0x12, 0xA4, XK_Alt_L),
    sided(0x12, 0xA5, XK_Alt_R),
    sided(0x12, 0xA5, XK_ISO_Level3_Shift),

    key(0x13, XK_Pause, Qt::Key_Pause),
    key(0x14, XK_Caps_Lock, Qt::Key_CapsLock),
    key(0x1B, XK_Escape, Qt::Key_Escape),
    key(0x20, XK_space, Qt::Key_Space),

    key(0x21, XK_Prior, Qt::Key_PageUp),
    keysymOnly(0x21, XK_KP_Prior),
    key(0x22, XK_Next, Qt::Key_PageDown),
    keysymOnly(0x22, XK_KP_Next),
    key(0x23, XK_End, Qt::Key_End),
    keysymOnly(0x23, XK_KP_End),
    key(0x24, XK_Home, Qt::Key_Home),
    keysymOnly(0x24, XK_KP_Home),
    keys(0x25, 4, XK_Left, Qt::Key_Left, Pad::kAny),
    keys(0x25, 4, XK_KP_Left, 0, Pad::kAny),
    key(0x29, XK_Select, Qt::Key_Select),
    qtOnly(0x2A, Qt::Key_Printer),
    key(0x2B, XK_Execute, Qt::Key_Execute),
    key(0x2C, XK_Print, Qt::Key_Print),
    key(0x2D, XK_Insert, Qt::Key_Insert),
    keysymOnly(0x2D, XK_KP_Insert),
    key(0x2E, XK_Delete, Qt::Key_Delete),
    keysymOnly(0x2E, XK_KP_Delete),
    key(0x2F, XK_Help, Qt::Key_Help),

    keys(0x30, 10, XK_0, Qt::Key_0, Pad::kMain),
    qtOnly(0x30, Qt::Key_ParenRight, Pad::kMain),
    qtOnly(0x31, Qt::Key_Exclam, Pad::kMain),
    qtOnly(0x32, Qt::Key_At, Pad::kMain),
    qtOnly(0x33, Qt::Key_NumberSign, Pad::kMain),
    qtOnly(0x34, Qt::Key_Dollar, Pad::kMain),
    qtOnly(0x35, Qt::Key_Percent, Pad::kMain),
    qtOnly(0x36, Qt::Key_AsciiCircum, Pad::kMain),
    qtOnly(0x37, Qt::Key_Ampersand, Pad::kMain),
    qtOnly(0x38, Qt::Key_Asterisk, Pad::kMain),
    qtOnly(0x39, Qt::Key_ParenLeft, Pad::kMain),
    keys(0x41, 26, XK_a, Qt::Key_A, Pad::kAny),

    key(0x5B, XK_Super_L, Qt::Key_Super_L),
    qtOnly(0x5B, Qt::Key_Meta),
    key(0x5C, XK_Super_R, Qt::Key_Super_R),
    key(0x5D, XK_Menu, Qt::Key_Menu),

    keys(0x60, 10, XK_KP_0, Qt::Key_0, Pad::kKeypad),
    key(0x6A, XK_KP_Multiply, Qt::Key_Asterisk, Pad::kKeypad),
    key(0x6B, XK_KP_Add, Qt::Key_Plus, Pad::kKeypad),
    key(0x6C, XK_KP_Separator, Qt::Key_Comma, Pad::kKeypad),
    key(0x6D, XK_KP_Subtract, Qt::Key_Minus, Pad::kKeypad),
    key(0x6E, XK_KP_Decimal, Qt::Key_Period, Pad::kKeypad),
    key(0x6F, XK_KP_Divide, Qt::Key_Slash, Pad::kKeypad),
    keys(0x70, 24, XK_F1, Qt::Key_F1, Pad::kAny),
    key(0x90, XK_Num_Lock, Qt::Key_NumLock),
    key(0x91, XK_Scroll_Lock, Qt::Key_ScrollLock),

    key(0xA6, XF86XK_Back, Qt::Key_Back),
    key(0xA7, XF86XK_Forward, Qt::Key_Forward),
    key(0xA8, XF86XK_Refresh, Qt::Key_Refresh),
    key(0xA8, XF86XK_Reload, Qt::Key_Reload),
    key(0xA9, XF86XK_Stop, Qt::Key_Stop),
    key(0xAA, XF86XK_Search, Qt::Key_Search),
    key(0xAB, XF86XK_Favorites, Qt::Key_Favorites),
    key(0xAC, XF86XK_HomePage, Qt::Key_HomePage),
    key(0xAD, XF86XK_AudioMute, Qt::Key_VolumeMute),
    key(0xAE, XF86XK_AudioLowerVolume, Qt::Key_VolumeDown),
    key(0xAF, XF86XK_AudioRaiseVolume, Qt::Key_VolumeUp),
    key(0xB0, XF86XK_AudioNext, Qt::Key_MediaNext),
    key(0xB1, XF86XK_AudioPrev, Qt::Key_MediaPrevious),
    key(0xB2, XF86XK_AudioStop, Qt::Key_MediaStop),
    key(0xB3, XF86XK_AudioPlay, Qt::Key_MediaPlay),
    key(0xB3, XF86XK_AudioPause, Qt::Key_MediaTogglePlayPause),
    qtOnly(0xB3, Qt::Key_MediaPause),
    key(0xB4, XF86XK_Mail, Qt::Key_LaunchMail),
    key(0xB5, XF86XK_AudioMedia, Qt::Key_LaunchMedia),
    key(0xB6, XF86XK_MyComputer, Qt::Key_Launch0),
    key(0xB7, XF86XK_Calculator, Qt::Key_Launch1),
    qtOnly(0xB7, Qt::Key_Calculator),

    key(0xBA, XK_semicolon, Qt::Key_Semicolon),
    qtOnly(0xBA, Qt::Key_Colon),
    key(0xBB, XK_equal, Qt::Key_Equal, Pad::kMain),
    qtOnly(0xBB, Qt::Key_Plus, Pad::kMain),
    key(0xBC, XK_comma, Qt::Key_Comma, Pad::kMain),
    qtOnly(0xBC, Qt::Key_Less, Pad::kMain),
    key(0xBD, XK_minus, Qt::Key_Minus, Pad::kMain),
    qtOnly(0xBD, Qt::Key_Underscore, Pad::kMain),
    key(0xBE, XK_period, Qt::Key_Period, Pad::kMain),
    qtOnly(0xBE, Qt::Key_Greater, Pad::kMain),
    key(0xBF, XK_slash, Qt::Key_Slash, Pad::kMain),
    qtOnly(0xBF, Qt::Key_Question, Pad::kMain),
    key(0xC0, XK_grave, Qt::Key_QuoteLeft),
    qtOnly(0xC0, Qt::Key_AsciiTilde),
    key(0xDB, XK_bracketleft, Qt::Key_BracketLeft),
    qtOnly(0xDB, Qt::Key_BraceLeft),
    key(0xDC, XK_backslash, Qt::Key_Backslash),
    qtOnly(0xDC, Qt::Key_Bar),
    key(0xDD, XK_bracketright, Qt::Key_BracketRight),
    qtOnly(0xDD, Qt::Key_BraceRight),
    key(0xDE, XK_apostrophe, Qt::Key_Apostrophe),
    qtOnly(0xDE, Qt::Key_QuoteDbl),
};

// `offset` is below row.run, as both callers check the range first. Key_Right lies 2 into the
// arrow row, so 0x25 becomes 0x27; XK_Control_L has offset 0 and gives 0x11, then 0xA2.
VirtualKeys codesOf(const KeyRow& row, unsigned long offset) {
    VirtualKeys result;
    // `count` doubles as the write position; the two writes at most fill the array of two.
    result.codes[result.count++] = row.code + static_cast<int>(offset);
    if (row.sidedCode != 0) {
        result.codes[result.count++] = row.sidedCode;
    }
    return result;
}

bool padMatches(Pad pad, bool keypad) {
    // For kMain the inner comparison is false, which equals `keypad` only when the event lacks the
    // modifier.
    return pad == Pad::kAny || (pad == Pad::kKeypad) == keypad;
}

}  // namespace

// Main and keypad rows may claim the same Qt key, so the pad decides between them: Key_5 gives
// 0x35 without the keypad modifier and 0x65 with it. A key in no row gives an empty result, over
// which a caller's loop does nothing.
VirtualKeys virtualKeysForQtKey(int qtKey, bool keypad) {
    for (const KeyRow& row : kRows) {
        // Zero has to be ruled out first: the range test alone would let Qt key 0 match the
        // XK_KP_Begin row and come back as 0x0C.
        if (row.qtKey != 0 && qtKey >= row.qtKey && qtKey < row.qtKey + row.run &&
            padMatches(row.pad, keypad)) {
            return codesOf(row, static_cast<unsigned long>(qtKey - row.qtKey));
        }
    }
    return {};
}

// Matches keysyms exactly, without folding case: XK_a is in the letter row but XK_A is in none, so
// callers pass the unshifted keysym.
VirtualKeys virtualKeysForKeysym(unsigned long keysym) {
    for (const KeyRow& row : kRows) {
        // NoSymbol is zero as well. Without this test it would match the first Qt-only row,
        // Key_Backtab, and be reported as Tab (0x09).
        if (row.keysym != 0 && keysym >= row.keysym &&
            keysym < row.keysym + static_cast<unsigned long>(row.run)) {
            return codesOf(row, keysym - row.keysym);
        }
    }
    return {};
}

}  // namespace tessivane
