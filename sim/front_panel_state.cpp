/*
 * Turns one key index into a change of the panel state. applyKey first offers the index to
 * applyGroupedKey, which searches the tables of page, hold, soft and keypad keys, and handles the
 * remaining single keys itself. Typed characters gather in the entry until Enter consumes it or
 * Cancel drops it. No clock or lock is involved: the result depends on the state passed in and the
 * key alone.
 */
#include "sim/front_panel_state.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "protocol/key_table.h"
#include "sim/unit_pages.h"

namespace tessivane::sim {

namespace {

// Looks the index up at compile time. Reaching the throw is not allowed in a constant expression,
// so a failed lookup becomes a build error.
constexpr int keyNamed(std::string_view name) {
    for (const KeyInfo& info : kKeyTable) {
        if (info.name == name) {
            return info.index;
        }
    }
    throw "no key of that name";  // stops compilation on a misspelt name
}

constexpr int kUp = keyNamed("Up");
constexpr int kDown = keyNamed("Down");
constexpr int kLeft = keyNamed("Left");
constexpr int kRight = keyNamed("Right");
constexpr int kLevels = keyNamed("Levels");
constexpr int kSetup = keyNamed("Setup");
constexpr int kBypass = keyNamed("Bypass");
constexpr int kDot = keyNamed("Dot");
constexpr int kMinus = keyNamed("Minus");
constexpr int kIncrease = keyNamed("Increase");
constexpr int kDecrease = keyNamed("Decrease");

struct PageKey {
    int key;
    UnitPage page;
};
constexpr PageKey kPageKeys[] = {{kProgram, UnitPage::Program},
                                 {kParameter, UnitPage::Parameter},
                                 {kSetup, UnitPage::Setup},
                                 {kLevels, UnitPage::Levels}};

struct HoldKey {
    int key;
    std::string_view note;
};
constexpr HoldKey kHoldKeys[] = {
    {keyNamed("ProgramHold"), "PROGRAM HOLD"}, {keyNamed("ParameterHold"), "PARAMETER HOLD"},
    {keyNamed("SetupHold"), "SETUP HOLD"},     {keyNamed("SoftKey1Hold"), "SOFT 1 HOLD"},
    {keyNamed("SoftKey2Hold"), "SOFT 2 HOLD"}, {keyNamed("SoftKey3Hold"), "SOFT 3 HOLD"},
    {keyNamed("SoftKey4Hold"), "SOFT 4 HOLD"},
};

constexpr int kSoftKeys[kSoftKeyCount] = {kSoftKey1, kSoftKey2, kSoftKey3, kSoftKey4};

// Digits are found by asking digitKeyIndex for the index of each one in turn and comparing; none
// means the key types nothing.
std::optional<char> keypadCharacter(int key) {
    if (key == kDot) {
        return '.';
    }
    if (key == kMinus) {
        return '-';
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (digitKeyIndex(digit) == key) {
            return digit;
        }
    }
    return std::nullopt;
}

// The second addition and modulo are there because % keeps the sign of a negative left side. With
// limit 128, 0 stepped by -1 gives -1, then 127; 127 stepped by 1 gives 0.
int wrapped(int value, int step, int limit) {
    return ((value + step) % limit + limit) % limit;
}

// A new page starts at its first view with no soft key marked, since the labels under the marks
// change with the page. Cursor, value and typed entry carry over.
void turnTo(FrontPanelState& state, UnitPage page) {
    if (state.page == page) {
        state.view ^= 1;
        return;
    }
    state.page = page;
    state.view = 0;
    state.softKeyMarks = 0;
}

// A full entry loses its oldest character instead of refusing the new one: typing 9 after
// "12345678" leaves "23456789". This cap is also what keeps the number in enter() within an int.
void type(FrontPanelState& state, char c) {
    if (state.entry.size() >= kEntryMaxLength) {
        state.entry.erase(0, 1);
    }
    state.entry.push_back(c);
}

// `number` counts from 0 while the note counts from 1: number 2 toggles bit 2 (value 4) and
// reports "SOFT 3". A second press clears the mark again.
void pressSoftKey(FrontPanelState& state, int number) {
    state.softKeyMarks ^= 1u << number;
    state.status =
        "SOFT " + std::to_string(number + 1) + " " + std::string(softKeyLabels(state.page)[number]);
}

// The empty case has to be tested first: all_of is true for an empty range, and stoi throws on an
// empty string. A dot or minus sign, or a page other than Program, makes the entry plain text that
// is only echoed. The entry is cleared in each case.
void enter(FrontPanelState& state) {
    const bool allDigits = std::all_of(state.entry.begin(), state.entry.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    if (state.entry.empty()) {
        state.status = "ENTER";
    } else if (state.page == UnitPage::Program && allDigits) {
        state.loadedProgram = std::stoi(state.entry);  // at most 8 digits: fits an int
        state.status = "LOADED " + std::to_string(state.loadedProgram);
    } else {
        state.status = "ENTERED " + state.entry;
    }
    state.entry.clear();
}

// Items are stored row by row, so row 1, column 0 picks item 1 * 2 + 0 = 2. The page must supply
// an item for each cursor cell.
void select(FrontPanelState& state) {
    const auto& items = pageItems(state.page);
    state.status =
        "SELECTED " + std::string(items[state.cursorRow * kCursorColumns + state.cursorColumn]);
}

// True means the key was found and applied, so the caller must not look further.
bool applyGroupedKey(FrontPanelState& state, int key) {
    for (const PageKey& pageKey : kPageKeys) {
        if (pageKey.key == key) {
            turnTo(state, pageKey.page);
            return true;
        }
    }
    for (const HoldKey& hold : kHoldKeys) {
        if (hold.key == key) {
            state.status = hold.note;
            return true;
        }
    }
    for (int number = 0; number < kSoftKeyCount; ++number) {
        if (kSoftKeys[number] == key) {
            pressSoftKey(state, number);
            return true;
        }
    }
    if (const auto c = keypadCharacter(key)) {
        type(state, *c);
        return true;
    }
    return false;
}

}  // namespace

void applyKey(FrontPanelState& state, int keyIndex) {
    if (applyGroupedKey(state, keyIndex)) {
        return;
    }
    if (keyIndex == kProcessor) {
        state.dsp = state.dsp == 'A' ? 'B' : 'A';
    } else if (keyIndex == kBypass) {
        state.bypassed = !state.bypassed;
    } else if (keyIndex == kUp || keyIndex == kDown) {
        state.cursorRow = wrapped(state.cursorRow, keyIndex == kUp ? -1 : 1, kCursorRows);
    } else if (keyIndex == kLeft || keyIndex == kRight) {
        state.cursorColumn =
            wrapped(state.cursorColumn, keyIndex == kLeft ? -1 : 1, kCursorColumns);
    } else if (keyIndex == kIncrease || keyIndex == kDecrease) {
        state.value = wrapped(state.value, keyIndex == kIncrease ? 1 : -1, kValueLimit);
    } else if (keyIndex == kSelect) {
        select(state);
    } else if (keyIndex == kCancel) {
        state.entry.clear();
        state.status = "CANCELLED";
    } else if (keyIndex == kEnter) {
        enter(state);
    }
}

}  // namespace tessivane::sim
