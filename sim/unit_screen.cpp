/*
 * Draws the whole LCD afresh from one panel state: a blank screen, then the title bar, the items,
 * the readouts and the soft keys. Each part has its own band of rows and takes its texts from the
 * page tables. Highlights invert pixels already there, so text must be drawn before its highlight.
 */
#include "sim/unit_screen.h"

#include <string>

#include "sim/lcd_canvas.h"
#include "sim/unit_pages.h"

namespace tessivane::sim {

namespace {

// Dark ink on a light screen, like the unit's own LCD.
constexpr bool kInk = false;
constexpr bool kPaper = true;

constexpr int kTitleBarBottom = 9;
// The cursor bar runs from one row above the text to eight below its top, giving rows 11 to 19 and
// 20 to 28. The bars meet without overlapping.
constexpr int kItemRowTops[kCursorRows] = {12, 21};
// With kColumnWidth the cursor bars span x 2 to 117 and 120 to 235, inside the 240 columns.
constexpr int kColumnLefts[kCursorColumns] = {4, 122};
constexpr int kColumnWidth = 114;
constexpr int kReadoutTop = 31;
constexpr int kEntryTop = 41;
constexpr int kStatusLeft = 76;
constexpr int kSoftKeyLabelTop = 55;
// These fall in the gaps between kSoftKeyZones, for example 62 between 61 and 63, so inverting a
// zone leaves the lines alone.
constexpr int kSoftKeySeparators[] = {62, 123, 183};

void drawTitleBar(MonoBitmap& screen, const FrontPanelState& state) {
    const int width = static_cast<int>(screen.width);
    fillRect(screen, 0, 0, width, kTitleBarBottom, kInk);
    std::string title(pageTitle(state.page));
    if (state.view == 1) {
        title += " (2)";
    }
    drawText(screen, 3, 1, title, kPaper);
    const std::string dsp = std::string("DSP ") + state.dsp;
    // Right-aligned with a margin of 3: on 240 columns a text 30 wide starts at 207.
    drawText(screen, width - 3 - textWidth(dsp), 1, dsp, kPaper);
    if (state.bypassed) {
        constexpr int left = 118;
        // A light box cut into the dark bar, with 2 pixels on either side of the word. It comes
        // after the title so that it covers any text reaching that far.
        fillRect(screen, left, 0, left + textWidth("BYPASS") + 4, kTitleBarBottom, kPaper);
        drawText(screen, left + 2, 1, "BYPASS", kInk);
    }
}

void drawItems(MonoBitmap& screen, const FrontPanelState& state) {
    const auto& items = pageItems(state.page);
    for (int row = 0; row < kCursorRows; ++row) {
        for (int column = 0; column < kCursorColumns; ++column) {
            const int left = kColumnLefts[column];
            const int top = kItemRowTops[row];
            drawText(screen, left, top, items[row * kCursorColumns + column], kInk);
            if (row == state.cursorRow && column == state.cursorColumn) {
                // Text and background swap together. With the cursor at row 0, column 1 the bar
                // covers x 120 to 235.
                invertRect(screen, left - 2, top - 1, left + kColumnWidth, top + 8);
            }
        }
    }
}

void drawReadouts(MonoBitmap& screen, const FrontPanelState& state) {
    drawText(screen, kColumnLefts[0], kReadoutTop, "PGM " + std::to_string(state.loadedProgram),
             kInk);
    drawText(screen, kColumnLefts[1], kReadoutTop, "VAL " + std::to_string(state.value), kInk);
    // Entry and status share this row: the entry has 72 pixels before the status begins at 76. An
    // empty entry shows as "> _".
    drawText(screen, kColumnLefts[0], kEntryTop, "> " + state.entry + "_", kInk);
    drawText(screen, kStatusLeft, kEntryTop, state.status, kInk);
}

void drawSoftKeys(MonoBitmap& screen, const FrontPanelState& state) {
    const int width = static_cast<int>(screen.width);
    const int height = static_cast<int>(screen.height);
    fillRect(screen, 0, kSoftKeyRowTop - 1, width, kSoftKeyRowTop, kInk);
    for (const int x : kSoftKeySeparators) {
        fillRect(screen, x, kSoftKeyRowTop, x + 1, height, kInk);
    }
    const auto& labels = softKeyLabels(state.page);
    for (int number = 0; number < kSoftKeyCount; ++number) {
        const SoftKeyZone& zone = kSoftKeyZones[number];
        // Centres the label in its zone: in the first zone, 4 to 61, a label 40 wide starts at (4
        // + 61 - 40) / 2 = 12.
        const int left = (zone.left + zone.right - textWidth(labels[number])) / 2;
        drawText(screen, left, kSoftKeyLabelTop, labels[number], kInk);
        // Bit 0 is the leftmost key, so marks of 0b0101 invert the first and third labels.
        if ((state.softKeyMarks >> number) & 1u) {
            invertRect(screen, zone.left, kSoftKeyRowTop + 1, zone.right, height - 1);
        }
    }
}

}  // namespace

MonoBitmap renderUnitScreen(const FrontPanelState& state) {
    MonoBitmap screen = blankLcd(kPaper);
    drawTitleBar(screen, state);
    drawItems(screen, state);
    drawReadouts(screen, state);
    drawSoftKeys(screen, state);
    return screen;
}

}  // namespace tessivane::sim
