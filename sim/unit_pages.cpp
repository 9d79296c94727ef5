/*
 * Keeps the texts of all pages in one constant table, from which each accessor picks a field of
 * the row for its page. The references and views handed out point to static data, so callers may
 * keep them for the whole run.
 */
#include "sim/unit_pages.h"

namespace tessivane::sim {

namespace {
struct PageTexts {
    std::string_view title;
    // Row by row: on the PROGRAM page NAME and BANK form the upper row, TYPE and AUTHOR the lower.
    std::array<std::string_view, kCursorRows * kCursorColumns> items;
    std::array<std::string_view, kSoftKeyCount> softKeys;  // at most 9 characters each
};

// In the order of UnitPage.
constexpr PageTexts kPages[] = {
    {"H8000 SIM",
     {"ALGORITHM", "PRESET", "TEMPO", "ROUTING"},
     {"PROGRAMS", "FAVORITES", "TEMPO", "INFO"}},
    {"PROGRAM", {"NAME", "BANK", "TYPE", "AUTHOR"}, {"BANK", "LOAD", "SAVE", "THEMES"}},
    {"PARAMETER", {"MIX", "DECAY", "DELAY", "FEEDBACK"}, {"PAGE 1", "PAGE 2", "PAGE 3", "PAGE 4"}},
    {"SETUP",
     {"MIDI CHANNEL", "CLOCK", "DISPLAY", "REMOTE"},
     {"SYSTEM", "MIDI", "AUDIO", "REMOTE"}},
    {"LEVELS",
     {"INPUT A", "INPUT B", "OUTPUT A", "OUTPUT B"},
     {"IN LEVEL", "OUT LEVEL", "MIX", "BALANCE"}},
};

const PageTexts& textsOf(UnitPage page) {
    // The enum value is the row index and is not range-checked, so a new UnitPage value needs its
    // row at the same position in kPages.
    return kPages[static_cast<int>(page)];
}
}  // namespace

std::string_view pageTitle(UnitPage page) {
    return textsOf(page).title;
}

const std::array<std::string_view, kCursorRows * kCursorColumns>& pageItems(UnitPage page) {
    return textsOf(page).items;
}

const std::array<std::string_view, kSoftKeyCount>& softKeyLabels(UnitPage page) {
    return textsOf(page).softKeys;
}

}  // namespace tessivane::sim
