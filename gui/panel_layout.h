// Where the panel's controls sit, in unscaled GUI pixels, and their colours.
// The panel picture is drawn from the same key rectangles, so every key in
// the picture lies under its key area.
#pragma once

#include <array>
#include <cstdint>

#include "platform/plug/geometry.h"
#include "protocol/key_table.h"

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
inline constexpr IRect kPanelPictureRect{0, 0, kGuiWidth, kGuiHeightWithoutDisplay};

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
    int pressIndex;  // the key, a KeyIndex
    int holdIndex;   // parameter of the held key; -1 for plain areas
    IRect rect;
};

// The key areas in creation order, which is also their order in the list.
inline constexpr int kKeyAreaCount = 31;
inline constexpr std::array<KeyArea, kKeyAreaCount> kKeyAreas{{
    {KeyAreaKind::Plain, kUp, -1, {99, 186, 156, 217}},    // Up (cursor)
    {KeyAreaKind::Plain, kDown, -1, {98, 221, 155, 252}},  // Down (cursor)
    {KeyAreaKind::Plain, kLeft, -1, {34, 221, 91, 252}},
    {KeyAreaKind::Plain, kRight, -1, {162, 221, 219, 252}},
    {KeyAreaKind::Plain, kProcessor, -1, {99, 10, 156, 41}},
    {KeyAreaKind::Hold, kProgram, kProgramHold, {99, 53, 156, 84}},
    {KeyAreaKind::Hold, kParameter, kParameterHold, {99, 95, 156, 126}},
    {KeyAreaKind::Plain, kSelect, -1, {99, 140, 156, 171}},
    {KeyAreaKind::Plain, kLevels, -1, {304, 219, 361, 250}},
    {KeyAreaKind::Hold, kSetup, kSetupHold, {244, 219, 301, 250}},
    {KeyAreaKind::Plain, kBypass, -1, {290, 276, 347, 307}},
    {KeyAreaKind::Hold, kSoftKey1, kSoftKey1Hold, {34, 274, 91, 305}},
    {KeyAreaKind::Hold, kSoftKey2, kSoftKey2Hold, {98, 274, 155, 305}},
    {KeyAreaKind::Hold, kSoftKey3, kSoftKey3Hold, {162, 274, 219, 305}},
    {KeyAreaKind::Hold, kSoftKey4, kSoftKey4Hold, {227, 274, 284, 305}},
    {KeyAreaKind::Plain, kOne, -1, {186, 32, 214, 56}},
    {KeyAreaKind::Plain, kTwo, -1, {233, 32, 261, 56}},
    {KeyAreaKind::Plain, kThree, -1, {281, 32, 309, 56}},
    {KeyAreaKind::Plain, kFour, -1, {186, 75, 214, 99}},
    {KeyAreaKind::Plain, kFive, -1, {233, 75, 261, 99}},
    {KeyAreaKind::Plain, kSix, -1, {281, 75, 309, 99}},
    {KeyAreaKind::Plain, kSeven, -1, {186, 119, 214, 143}},
    {KeyAreaKind::Plain, kEight, -1, {233, 119, 261, 143}},
    {KeyAreaKind::Plain, kNine, -1, {281, 119, 309, 143}},
    {KeyAreaKind::Plain, kZero, -1, {233, 163, 261, 187}},
    {KeyAreaKind::Plain, kDot, -1, {186, 163, 214, 187}},
    {KeyAreaKind::Plain, kMinus, -1, {281, 163, 309, 187}},
    {KeyAreaKind::Plain, kIncrease, -1, {327, 32, 355, 56}},  // Increase (keypad up-arrow)
    {KeyAreaKind::Plain, kDecrease, -1, {327, 75, 355, 99}},  // Decrease (keypad down-arrow)
    {KeyAreaKind::Plain, kCancel, -1, {327, 119, 355, 143}},  // Cancel (CXL)
    {KeyAreaKind::Plain, kEnter, -1, {327, 163, 355, 187}},   // Enter (ENT)
}};

// The GUI-resize add-on's controls: two hidden one-side handles of no
// thickness along the bottom and right edges, and the corner handle.
inline constexpr IRect kBottomResizeEdgeRect{0, kGuiHeight, kGuiWidth, kGuiHeight};
inline constexpr IRect kRightResizeEdgeRect{kGuiWidth, 0, kGuiWidth, kGuiHeight};
inline constexpr int kResizeHandleSize = 16;
inline constexpr IRect kResizeHandleRect{kGuiWidth - kResizeHandleSize,
                                         kGuiHeight - kResizeHandleSize, kGuiWidth, kGuiHeight};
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
