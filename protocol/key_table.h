// The unit's front-panel keys as parameters 0..39: the one table that the
// controller, the panel, the hot-keys and the command line all read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessivane {

inline constexpr int kParameterCount = 40;
inline constexpr int kFirstKeyIndex = 2;  // parameters 0 and 1 carry no key

// Which screen-update setting decides whether a screen refresh follows a key.
enum class UpdateGroup : std::uint8_t {
    NoKey,   // parameters 0 and 1
    Never,   // Bypass
    Always,  // Levels, Setup, SetupHold
    // The groups with a setting, in the order of the settings' screen-update flags.
    Numbers,
    UpDown,
    Cancel,
    Enter,
    SoftKeys,
    Cursor,
    Select,
    Parameter,
    Program,
    Processor,
};

struct KeyInfo {
    int index;
    std::string_view name;
    std::uint32_t word;  // active-low key-state word; 0 for parameters without a key
    int singleBit;       // the bit for one-bit keys, -1 for keys clearing two bits
    UpdateGroup group;
    int extraDelayMs;
};

namespace detail {
constexpr int onlyClearedBit(std::uint32_t word) {
    const std::uint32_t cleared = ~word;
    if (cleared == 0 || (cleared & (cleared - 1)) != 0) {
        return -1;
    }
    int bit = 0;
    while (((cleared >> bit) & 1u) == 0) {
        ++bit;
    }
    return bit;
}
constexpr KeyInfo key(int index, std::string_view name, std::uint32_t word, UpdateGroup group,
                      int extraDelayMs) {
    return KeyInfo{index, name, word, onlyClearedBit(word), group, extraDelayMs};
}
}  // namespace detail

using G = UpdateGroup;
inline constexpr std::array<KeyInfo, kParameterCount> kKeyTable{{
    {0, "", 0, -1, G::NoKey, 0},
    {1, "", 0, -1, G::NoKey, 0},
    detail::key(2, "Processor", 0xFDFFFDFF, G::Processor, 450),
    detail::key(3, "Up", 0xFEFFFDFF, G::Cursor, 0),
    detail::key(4, "Down", 0xFFFEFDFF, G::Cursor, 0),
    detail::key(5, "Left", 0xFFFEFFFF, G::Cursor, 0),
    detail::key(6, "Right", 0xFEFFFFFF, G::Cursor, 0),
    detail::key(7, "Program", 0xF7FFFFFF, G::Program, 350),
    detail::key(8, "ProgramHold", 0xF7FFFFFE, G::Program, 350),
    detail::key(9, "Parameter", 0xFFF7FFFF, G::Parameter, 450),
    detail::key(10, "ParameterHold", 0xFFF7FFFE, G::Parameter, 0),
    detail::key(11, "Select", 0xFFFFFEFF, G::Select, 75),
    detail::key(12, "Levels", 0xFFFFFFFD, G::Always, 350),
    detail::key(13, "Setup", 0xFFFFF7FF, G::Always, 350),
    detail::key(14, "SetupHold", 0xFFFFF7FE, G::Always, 350),
    detail::key(15, "Bypass", 0xFFFFFDFF, G::Never, 0),
    detail::key(16, "SoftKey1", 0xFBFFFFFF, G::SoftKeys, 270),
    detail::key(17, "SoftKey1Hold", 0xFBFFFFFE, G::SoftKeys, 0),
    detail::key(18, "SoftKey2", 0xFFFBFFFF, G::SoftKeys, 270),
    detail::key(19, "SoftKey2Hold", 0xFFFBFFFE, G::SoftKeys, 0),
    detail::key(20, "SoftKey3", 0xFFFFFBFF, G::SoftKeys, 270),
    detail::key(21, "SoftKey3Hold", 0xFFFFFBFE, G::SoftKeys, 0),
    detail::key(22, "SoftKey4", 0xFFFFFFFB, G::SoftKeys, 270),
    detail::key(23, "SoftKey4Hold", 0xFFFFFFFA, G::SoftKeys, 0),
    detail::key(24, "One", 0x7FFFFFFF, G::Numbers, 0),
    detail::key(25, "Two", 0xFF7FFFFF, G::Numbers, 0),
    detail::key(26, "Three", 0xFFFF7FFF, G::Numbers, 0),
    detail::key(27, "Four", 0xBFFFFFFF, G::Numbers, 0),
    detail::key(28, "Five", 0xFFBFFFFF, G::Numbers, 0),
    detail::key(29, "Six", 0xFFFFBFFF, G::Numbers, 0),
    detail::key(30, "Seven", 0xDFFFFFFF, G::Numbers, 0),
    detail::key(31, "Eight", 0xFFDFFFFF, G::Numbers, 0),
    detail::key(32, "Nine", 0xFFFFDFFF, G::Numbers, 0),
    detail::key(33, "Zero", 0xFFEFFFFF, G::Numbers, 0),
    detail::key(34, "Dot", 0xEFFFFFFF, G::Numbers, 0),
    detail::key(35, "Minus", 0xFFFFEFFF, G::Numbers, 0),
    detail::key(36, "Increase", 0xFFFFFF7F, G::UpDown, 0),
    detail::key(37, "Decrease", 0xFFFFFFBF, G::UpDown, 0),
    detail::key(38, "Cancel", 0xFFFFFFDF, G::Cancel, 0),
    detail::key(39, "Enter", 0xFFFFFFEF, G::Enter, 75),
}};

// Parameter indices that the rest of the system names directly.
enum KeyIndex : int {
    kProcessor = 2,
    kProgram = 7,
    kParameter = 9,
    kSelect = 11,
    kSoftKey1 = 16,
    kSoftKey2 = 18,
    kSoftKey3 = 20,
    kSoftKey4 = 22,
    kOne = 24,
    kZero = 33,
    kCancel = 38,
    kEnter = 39,
};

// Key for a case-insensitive name ("enter", "SoftKey1Hold"); nothing for unknown names.
std::optional<int> keyIndexByName(std::string_view name);

// The keypad key of a digit character '0'..'9'; nothing for any other character.
std::optional<int> digitKeyIndex(char digit);

}  // namespace tessivane
