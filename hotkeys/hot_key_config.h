// hotkeys.ini as the program holds it: two flags, three prefix keys for each
// of four sections, and 31 hot-keys, every key a Windows virtual-key code (0:
// no key). A reload on the GUI thread replaces the values one at a time while
// the poll thread reads them, so each is an atomic read and written whole.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessivane {

// The values serve as indexes into kHotKeySectionNames and into the stored prefixes, and loops
// cast 0 to 3 back to a section. A new section therefore needs its name at the same position and a
// higher count.
enum class HotKeySection { Screens, Navigation, Keypad, Knob };
inline constexpr std::size_t kHotKeySectionCount = 4;
inline constexpr std::size_t kPrefixesPerSection = 3;

// In the order of the file.
enum class HotKey {
    // Processor is 0 and Decrease is 30. The value is the key's slot in HotKeyConfig and its row
    // in kHotKeys, so both lists must keep the same order; moving a row in one alone would give a
    // key another key's section.
    Processor,
    Program,
    Parameter,
    Levels,
    Setup,
    Bypass,
    Cancel,
    Select,
    Enter,
    SoftKey1,
    SoftKey2,
    SoftKey3,
    SoftKey4,
    Up,
    Down,
    Left,
    Right,
    One,
    Two,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Zero,
    Minus,
    Dot,
    Increase,
    Decrease,
};
// Also sizes kHotKeys and the poller's binding table, so a new key needs a row in each.
inline constexpr std::size_t kHotKeyCount = 31;

struct HotKeyInfo {
    HotKey key;
    HotKeySection section;
    std::string_view name;  // the key name in hotkeys.ini
    std::int32_t ifAbsent;  // when the file does not have the key
    // Written into a fresh file, and different from ifAbsent for Cancel, Select, Enter and the
    // four arrows. Cancel is 0x08 in a fresh file, but a file without its line gives 0, no key;
    // One is 0x61 either way.
    std::int32_t defaultFileValue;
};

// Every hot-key, in the order of the file.
inline constexpr std::array<HotKeyInfo, kHotKeyCount> kHotKeys{{
    {HotKey::Processor, HotKeySection::Screens, "Processor", 0, 0},
    {HotKey::Program, HotKeySection::Screens, "Program", 0, 0},
    {HotKey::Parameter, HotKeySection::Screens, "Parameter", 0, 0},
    {HotKey::Levels, HotKeySection::Screens, "Levels", 0, 0},
    {HotKey::Setup, HotKeySection::Screens, "Setup", 0, 0},
    {HotKey::Bypass, HotKeySection::Screens, "Bypass", 0, 0},
    {HotKey::Cancel, HotKeySection::Navigation, "Cancel", 0, 0x08},
    {HotKey::Select, HotKeySection::Navigation, "Select", 0, 0x0D},
    {HotKey::Enter, HotKeySection::Navigation, "Enter", 0, 0x0D},
    {HotKey::SoftKey1, HotKeySection::Navigation, "SoftKey1", 0, 0},
    {HotKey::SoftKey2, HotKeySection::Navigation, "SoftKey2", 0, 0},
    {HotKey::SoftKey3, HotKeySection::Navigation, "SoftKey3", 0, 0},
    {HotKey::SoftKey4, HotKeySection::Navigation, "SoftKey4", 0, 0},
    {HotKey::Up, HotKeySection::Navigation, "Up", 0, 0x26},
    {HotKey::Down, HotKeySection::Navigation, "Down", 0, 0x28},
    {HotKey::Left, HotKeySection::Navigation, "Left", 0, 0x25},
    {HotKey::Right, HotKeySection::Navigation, "Right", 0, 0x27},
    {HotKey::One, HotKeySection::Keypad, "One", 0x61, 0x61},
    {HotKey::Two, HotKeySection::Keypad, "Two", 0x62, 0x62},
    {HotKey::Three, HotKeySection::Keypad, "Three", 0x63, 0x63},
    {HotKey::Four, HotKeySection::Keypad, "Four", 0x64, 0x64},
    {HotKey::Five, HotKeySection::Keypad, "Five", 0x65, 0x65},
    {HotKey::Six, HotKeySection::Keypad, "Six", 0x66, 0x66},
    {HotKey::Seven, HotKeySection::Keypad, "Seven", 0x67, 0x67},
    {HotKey::Eight, HotKeySection::Keypad, "Eight", 0x68, 0x68},
    {HotKey::Nine, HotKeySection::Keypad, "Nine", 0x69, 0x69},
    {HotKey::Zero, HotKeySection::Keypad, "Zero", 0x60, 0x60},
    {HotKey::Minus, HotKeySection::Keypad, "Minus", 0xBD, 0xBD},
    {HotKey::Dot, HotKeySection::Keypad, "Dot", 0x6E, 0x6E},
    {HotKey::Increase, HotKeySection::Knob, "Increase", 0x6B, 0x6B},
    {HotKey::Decrease, HotKeySection::Knob, "Decrease", 0x6D, 0x6D},
}};

inline constexpr std::array<std::string_view, kHotKeySectionCount> kHotKeySectionNames{
    "Screens", "Navigation", "Keypad", "Knob"};
inline constexpr std::string_view kModifiersSection = "HotKeyModifiers";
inline constexpr std::string_view kOnlyWhenForegroundKey = "HotKeysActiveOnlyWhenTopmostWindow";
inline constexpr std::string_view kRequirePrefixesKey =
    "RequireHotKeyPrefixesOnlyWhenNotTopmostWindow";
// The same three names are used in every key section; the section heading tells them apart.
inline constexpr std::array<std::string_view, kPrefixesPerSection> kPrefixKeyNames{
    "UsePrefix1", "UsePrefix2", "UsePrefix3"};

// Each value is whole, but the set is not: a poll pass during a reload can see new keys beside old
// prefixes. The atomics also make the class non-copyable, so it is shared by reference and the
// poller sees a reload without being told.
class HotKeyConfig {
  public:
    // The values of a file that has none of the keys.
    HotKeyConfig();

    bool onlyWhenForeground() const { return onlyWhenForeground_.load(); }
    bool requirePrefixes() const { return requirePrefixes_.load(); }
    std::int32_t key(HotKey key) const { return keys_[index(key)].load(); }
    // The slot must be 0 to 2; neither this nor setPrefix checks it.
    std::int32_t prefix(HotKeySection section, std::size_t slot) const {
        return prefixes_[index(section)][slot].load();
    }

    void setOnlyWhenForeground(bool on) { onlyWhenForeground_.store(on); }
    void setRequirePrefixes(bool on) { requirePrefixes_.store(on); }
    void setKey(HotKey key, std::int32_t code) { keys_[index(key)].store(code); }
    void setPrefix(HotKeySection section, std::size_t slot, std::int32_t code) {
        prefixes_[index(section)][slot].store(code);
    }

  private:
    // Scoped enums do not convert to an index by themselves. The value is not range-checked, so
    // only declared enumerators may be passed.
    template <class E>
    static std::size_t index(E value) {
        return static_cast<std::size_t>(value);
    }

    // The initial values of the flags and prefixes match the loader's fallbacks: 1 for each flag,
    // 0 for each prefix.
    std::atomic<bool> onlyWhenForeground_{true};
    std::atomic<bool> requirePrefixes_{true};
    std::array<std::array<std::atomic<std::int32_t>, kPrefixesPerSection>, kHotKeySectionCount>
        prefixes_{};
    std::array<std::atomic<std::int32_t>, kHotKeyCount> keys_{};
};

// Only the keys need filling in, because the member initialisers already hold the if-absent flags
// and prefixes. Until a file is loaded, the keypad and knob keys work and the others have no key.
inline HotKeyConfig::HotKeyConfig() {
    for (const HotKeyInfo& info : kHotKeys) {
        setKey(info.key, info.ifAbsent);
    }
}

}  // namespace tessivane
