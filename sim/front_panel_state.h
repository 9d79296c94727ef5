// What the simulated unit remembers between key presses, and how each front-panel
// key changes it. Every key leaves a visible trace, so a mirrored screen shows
// at once whether a press arrived.
#pragma once

#include <string>

namespace tessivane::sim {

enum class UnitPage { Home, Program, Parameter, Setup, Levels };

inline constexpr int kCursorRows = 2;
inline constexpr int kCursorColumns = 2;
inline constexpr int kSoftKeyCount = 4;
inline constexpr int kEntryMaxLength = 8;
inline constexpr int kValueLimit = 128;  // shown values run 0..127 and wrap around

struct FrontPanelState {
    UnitPage page = UnitPage::Home;
    int view = 0;  // 0 or 1: pressing a page's key again turns to its second view
    char dsp = 'A';
    bool bypassed = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    int value = 50;
    int loadedProgram = 1;
    std::string entry;          // digits, dots and minus signs typed on the keypad
    std::string status;         // the last action's note, e.g. "LOADED 42"
    unsigned softKeyMarks = 0;  // bit n set: soft key n + 1 shown highlighted

    bool operator==(const FrontPanelState&) const = default;
};

// Applies one press of the key with parameter index `keyIndex` (2..39);
// other indices change nothing.
void applyKey(FrontPanelState& state, int keyIndex);

}  // namespace tessivane::sim
