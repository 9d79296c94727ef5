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

// Every key by name, as its parameter index: code names a key through these,
// never by its number.
enum KeyIndex : int {
    kProcessor = 2,
    kUp,
    kDown,
    kLeft,
    kRight,
    kProgram,
    kProgramHold,
    kParameter,
    kParameterHold,
    kSelect,
    kLevels,
    kSetup,
    kSetupHold,
    kBypass,
    kSoftKey1,
    kSoftKey1Hold,
    kSoftKey2,
    kSoftKey2Hold,
    kSoftKey3,
    kSoftKey3Hold,
    kSoftKey4,
    kSoftKey4Hold,
    kOne,
    kTwo,
    kThree,
    kFour,
    kFive,
    kSix,
    kSeven,
    kEight,
    kNine,
    kZero,
    kDot,
    kMinus,
    kIncrease,
    kDecrease,
    kCancel,
    kEnter,
};
static_assert(kEnter == kParameterCount - 1, "every parameter from the first key on has a name");

using G = UpdateGroup;
inline constexpr std::array<KeyInfo, kParameterCount> kKeyTable{{
    {0, "", 0, -1, G::NoKey, 0},
    {1, "", 0, -1, G::NoKey, 0},
    detail::key(kProcessor, "Processor", 0xFDFFFDFF, G::Processor, 450),
    detail::key(kUp, "Up", 0xFEFFFDFF, G::Cursor, 0),
    detail::key(kDown, "Down", 0xFFFEFDFF, G::Cursor, 0),
    detail::key(kLeft, "Left", 0xFFFEFFFF, G::Cursor, 0),
    detail::key(kRight, "Right", 0xFEFFFFFF, G::Cursor, 0),
    detail::key(kProgram, "Program", 0xF7FFFFFF, G::Program, 350),
    detail::key(kProgramHold, "ProgramHold", 0xF7FFFFFE, G::Program, 350),
    detail::key(kParameter, "Parameter", 0xFFF7FFFF, G::Parameter, 450),
    detail::key(kParameterHold, "ParameterHold", 0xFFF7FFFE, G::Parameter, 0),
    detail::key(kSelect, "Select", 0xFFFFFEFF, G::Select, 75),
    detail::key(kLevels, "Levels", 0xFFFFFFFD, G::Always, 350),
    detail::key(kSetup, "Setup", 0xFFFFF7FF, G::Always, 350),
    detail::key(kSetupHold, "SetupHold", 0xFFFFF7FE, G::Always, 350),
    detail::key(kBypass, "Bypass", 0xFFFFFDFF, G::Never, 0),
    detail::key(kSoftKey1, "SoftKey1", 0xFBFFFFFF, G::SoftKeys, 270),
    detail::key(kSoftKey1Hold, "SoftKey1Hold", 0xFBFFFFFE, G::SoftKeys, 0),
    detail::key(kSoftKey2, "SoftKey2", 0xFFFBFFFF, G::SoftKeys, 270),
    detail::key(kSoftKey2Hold, "SoftKey2Hold", 0xFFFBFFFE, G::SoftKeys, 0),
    detail::key(kSoftKey3, "SoftKey3", 0xFFFFFBFF, G::SoftKeys, 270),
    detail::key(kSoftKey3Hold, "SoftKey3Hold", 0xFFFFFBFE, G::SoftKeys, 0),
    detail::key(kSoftKey4, "SoftKey4", 0xFFFFFFFB, G::SoftKeys, 270),
    detail::key(kSoftKey4Hold, "SoftKey4Hold", 0xFFFFFFFA, G::SoftKeys, 0),
    detail::key(kOne, "One", 0x7FFFFFFF, G::Numbers, 0),
    detail::key(kTwo, "Two", 0xFF7FFFFF, G::Numbers, 0),
    detail::key(kThree, "Three", 0xFFFF7FFF, G::Numbers, 0),
    detail::key(kFour, "Four", 0xBFFFFFFF, G::Numbers, 0),
    detail::key(kFive, "Five", 0xFFBFFFFF, G::Numbers, 0),
    detail::key(kSix, "Six", 0xFFFFBFFF, G::Numbers, 0),
    detail::key(kSeven, "Seven", 0xDFFFFFFF, G::Numbers, 0),
    detail::key(kEight, "Eight", 0xFFDFFFFF, G::Numbers, 0),
    detail::key(kNine, "Nine", 0xFFFFDFFF, G::Numbers, 0),
    detail::key(kZero, "Zero", 0xFFEFFFFF, G::Numbers, 0),
    detail::key(kDot, "Dot", 0xEFFFFFFF, G::Numbers, 0),
    detail::key(kMinus, "Minus", 0xFFFFEFFF, G::Numbers, 0),
    detail::key(kIncrease, "Increase", 0xFFFFFF7F, G::UpDown, 0),
    detail::key(kDecrease, "Decrease", 0xFFFFFFBF, G::UpDown, 0),
    detail::key(kCancel, "Cancel", 0xFFFFFFDF, G::Cancel, 0),
    detail::key(kEnter, "Enter", 0xFFFFFFEF, G::Enter, 75),
}};

// Key for a case-insensitive name ("enter", "SoftKey1Hold"); nothing for unknown names.
std::optional<int> keyIndexByName(std::string_view name);

// The keypad key of a digit character '0'..'9'; nothing for any other character.
std::optional<int> digitKeyIndex(char digit);

}  // namespace tessivane
