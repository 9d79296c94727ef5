// The key areas as the panel must lay them out, written out here on their own
// so that a slip in the layout header shows up against it.
#pragma once

#include <array>
#include <ostream>

#include "platform/plug/geometry.h"

namespace tessivane::testing {

// What one key area must look like at scale 1. The right and bottom edges of the rectangle are
// exclusive.
struct ExpectedKeyArea {
    const char* name;
    // The parameter index that the area's paramIndex() must return.
    int pressIndex;
    int holdIndex;  // -1: a plain area
    IRect rect;

    // Index 0 would count as a hold; only a negative one marks a plain area.
    bool isHold() const { return holdIndex >= 0; }
    int centreX() const { return (rect.left + rect.right) / 2; }
    int centreY() const { return (rect.top + rect.bottom) / 2; }
};

// Shows the key's name in test output instead of the raw bytes of the struct.
inline void PrintTo(const ExpectedKeyArea& area, std::ostream* out) {
    *out << area.name;
}

// The order is that of the controls, not of the press indices: Processor, 2, comes after Right, 6.
// A hold key uses two indices in a row, so Program has 7 and 8 and Parameter starts at 9. Too many
// entries do not compile, but too few do and leave empty ones at the end, so the size must change
// with the list.
inline constexpr std::array<ExpectedKeyArea, 31> kExpectedKeyAreas{{
    {"Up", 3, -1, {99, 186, 156, 217}},         {"Down", 4, -1, {98, 221, 155, 252}},
    {"Left", 5, -1, {34, 221, 91, 252}},        {"Right", 6, -1, {162, 221, 219, 252}},
    {"Processor", 2, -1, {99, 10, 156, 41}},    {"Program", 7, 8, {99, 53, 156, 84}},
    {"Parameter", 9, 10, {99, 95, 156, 126}},   {"Select", 11, -1, {99, 140, 156, 171}},
    {"Levels", 12, -1, {304, 219, 361, 250}},   {"Setup", 13, 14, {244, 219, 301, 250}},
    {"Bypass", 15, -1, {290, 276, 347, 307}},   {"SoftKey1", 16, 17, {34, 274, 91, 305}},
    {"SoftKey2", 18, 19, {98, 274, 155, 305}},  {"SoftKey3", 20, 21, {162, 274, 219, 305}},
    {"SoftKey4", 22, 23, {227, 274, 284, 305}}, {"One", 24, -1, {186, 32, 214, 56}},
    {"Two", 25, -1, {233, 32, 261, 56}},        {"Three", 26, -1, {281, 32, 309, 56}},
    {"Four", 27, -1, {186, 75, 214, 99}},       {"Five", 28, -1, {233, 75, 261, 99}},
    {"Six", 29, -1, {281, 75, 309, 99}},        {"Seven", 30, -1, {186, 119, 214, 143}},
    {"Eight", 31, -1, {233, 119, 261, 143}},    {"Nine", 32, -1, {281, 119, 309, 143}},
    {"Zero", 33, -1, {233, 163, 261, 187}},     {"Dot", 34, -1, {186, 163, 214, 187}},
    {"Minus", 35, -1, {281, 163, 309, 187}},    {"Increase", 36, -1, {327, 32, 355, 56}},
    {"Decrease", 37, -1, {327, 75, 355, 99}},   {"Cancel", 38, -1, {327, 119, 355, 143}},
    {"Enter", 39, -1, {327, 163, 355, 187}},
}};

// The background, picture, display, checkbox and progress bar take 0 to 4. Another control before
// the keys moves this number.
inline constexpr int kFirstKeyAreaIndex = 5;
// These two must match the rectangles of controls 3 and 4; the overlap test checks the key areas
// against them.
inline constexpr IRect kCheckboxArea{11, 312, 21, 322};
inline constexpr IRect kProgressBarArea{290, 315, 390, 320};

}  // namespace tessivane::testing
