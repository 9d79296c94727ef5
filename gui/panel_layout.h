// Where the panel's controls sit, in unscaled GUI pixels, and their colours.
// The panel picture is drawn from the same key rectangles, so every key in
// the picture lies under its key area.
#pragma once

#include <array>
#include <cstdint>

#include "platform/plug/geometry.h"

namespace tessivane {

// The panel's size in unscaled GUI pixels, with and without the mirrored LCD.
inline constexpr int kGuiWidth = 397;
inline constexpr int kGuiHeight = 440;
inline constexpr int kGuiHeightWithoutDisplay = 334;
inline constexpr int kFramesPerSecond = 120;
// A key pressed from the LCD or a hot-key shows as pressed for this many
// frames (50 ms).
inline constexpr int kKeyFlashFrames = 6;

inline constexpr std::uint32_t kPanelBackgroundArgb = 0xFF000000;
inline constexpr IRect kPanelPictureRect{0, 0, 397, 334};

inline constexpr IRect kScreenDisplayRect{3, 337, 395, 435};
inline constexpr int kScreenImageWidth = 392;
inline constexpr int kScreenImageHeight = 98;

inline constexpr IRect kCheckboxRect{11, 312, 21, 322};
inline constexpr int kCheckboxSize = 10;
inline constexpr std::uint32_t kCheckboxFrameArgb = 0xFF000000;
inline constexpr std::uint32_t kCheckboxFaceArgb = 0xFFC8C8C8;
inline constexpr std::uint32_t kCheckboxMarkArgb = 0xFF7F7F7F;

inline constexpr IRect kProgressBarRect{290, 315, 390, 320};
inline constexpr std::uint32_t kProgressTroughArgb = 0x64FFFFFF;
inline constexpr std::uint32_t kProgressFillArgb = 0xFF1A415F;

// A pressed key area: opaque white at half opacity over the picture.
inline constexpr std::uint32_t kKeyHighlightArgb = 0xFFFFFFFF;
inline constexpr double kKeyHighlightOpacity = 0.5;

// Plain areas press their key; hold areas press it at the release, or press
// the hold variant once the key has been held long enough.
enum class KeyAreaKind { Plain, Hold };

struct KeyArea {
    KeyAreaKind kind;
    int pressIndex;  // parameter of the key (see protocol/key_table.h)
    int holdIndex;   // parameter of the held key; -1 for plain areas
    IRect rect;
};

// The key areas in creation order, which is also their order in the list.
inline constexpr int kKeyAreaCount = 31;
inline constexpr std::array<KeyArea, kKeyAreaCount> kKeyAreas{{
    {KeyAreaKind::Plain, 3, -1, {99, 186, 156, 217}},    // Up (cursor)
    {KeyAreaKind::Plain, 4, -1, {98, 221, 155, 252}},    // Down (cursor)
    {KeyAreaKind::Plain, 5, -1, {34, 221, 91, 252}},     // Left
    {KeyAreaKind::Plain, 6, -1, {162, 221, 219, 252}},   // Right
    {KeyAreaKind::Plain, 2, -1, {99, 10, 156, 41}},      // Processor
    {KeyAreaKind::Hold, 7, 8, {99, 53, 156, 84}},        // Program / ProgramHold
    {KeyAreaKind::Hold, 9, 10, {99, 95, 156, 126}},      // Parameter / ParameterHold
    {KeyAreaKind::Plain, 11, -1, {99, 140, 156, 171}},   // Select
    {KeyAreaKind::Plain, 12, -1, {304, 219, 361, 250}},  // Levels
    {KeyAreaKind::Hold, 13, 14, {244, 219, 301, 250}},   // Setup / SetupHold
    {KeyAreaKind::Plain, 15, -1, {290, 276, 347, 307}},  // Bypass
    {KeyAreaKind::Hold, 16, 17, {34, 274, 91, 305}},     // SoftKey1
    {KeyAreaKind::Hold, 18, 19, {98, 274, 155, 305}},    // SoftKey2
    {KeyAreaKind::Hold, 20, 21, {162, 274, 219, 305}},   // SoftKey3
    {KeyAreaKind::Hold, 22, 23, {227, 274, 284, 305}},   // SoftKey4
    {KeyAreaKind::Plain, 24, -1, {186, 32, 214, 56}},    // One
    {KeyAreaKind::Plain, 25, -1, {233, 32, 261, 56}},    // Two
    {KeyAreaKind::Plain, 26, -1, {281, 32, 309, 56}},    // Three
    {KeyAreaKind::Plain, 27, -1, {186, 75, 214, 99}},    // Four
    {KeyAreaKind::Plain, 28, -1, {233, 75, 261, 99}},    // Five
    {KeyAreaKind::Plain, 29, -1, {281, 75, 309, 99}},    // Six
    {KeyAreaKind::Plain, 30, -1, {186, 119, 214, 143}},  // Seven
    {KeyAreaKind::Plain, 31, -1, {233, 119, 261, 143}},  // Eight
    {KeyAreaKind::Plain, 32, -1, {281, 119, 309, 143}},  // Nine
    {KeyAreaKind::Plain, 33, -1, {233, 163, 261, 187}},  // Zero
    {KeyAreaKind::Plain, 34, -1, {186, 163, 214, 187}},  // Dot
    {KeyAreaKind::Plain, 35, -1, {281, 163, 309, 187}},  // Minus
    {KeyAreaKind::Plain, 36, -1, {327, 32, 355, 56}},    // Increase (keypad up-arrow)
    {KeyAreaKind::Plain, 37, -1, {327, 75, 355, 99}},    // Decrease (keypad down-arrow)
    {KeyAreaKind::Plain, 38, -1, {327, 119, 355, 143}},  // Cancel (CXL)
    {KeyAreaKind::Plain, 39, -1, {327, 163, 355, 187}},  // Enter (ENT)
}};

// The GUI-resize add-on's controls: two hidden one-side handles of no
// thickness along the bottom and right edges, and the corner handle.
inline constexpr IRect kBottomResizeEdgeRect{0, 440, 397, 440};
inline constexpr IRect kRightResizeEdgeRect{397, 0, 397, 440};
inline constexpr IRect kResizeHandleRect{381, 424, 397, 440};
inline constexpr int kResizeHandleSize = 16;
inline constexpr double kMinGuiScale = 1.0;
inline constexpr double kMaxGuiScale = 2.0;

// Positions in the control list.
inline constexpr int kBackgroundControl = 0;
inline constexpr int kPictureControl = 1;
inline constexpr int kFirstKeyAreaControl = 5;
inline constexpr int kBottomResizeEdgeControl = kFirstKeyAreaControl + kKeyAreaCount;
inline constexpr int kRightResizeEdgeControl = kBottomResizeEdgeControl + 1;
inline constexpr int kResizeHandleControl = kRightResizeEdgeControl + 1;
inline constexpr int kPanelControlCount = kResizeHandleControl + 1;

}  // namespace tessivane
