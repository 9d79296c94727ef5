// What a HotKeyConfig should hold after reading the default file or a file
// without any of the keys.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "hotkeys/hot_key_config.h"

namespace tessivane::testing {

// Written out by hand rather than taken from kHotKeys, so that a slip in that
// table shows up here.
struct ExpectedKey {
    HotKey key;
    const char* name;
    std::int32_t ifAbsent;
    std::int32_t inDefaultFile;
};

inline constexpr std::array<ExpectedKey, 17> kExpectedKeys{{
    {HotKey::Processor, "Processor", 0, 0},
    {HotKey::Bypass, "Bypass", 0, 0},
    {HotKey::Cancel, "Cancel", 0, 0x08},
    {HotKey::Select, "Select", 0, 0x0D},
    {HotKey::Enter, "Enter", 0, 0x0D},
    {HotKey::SoftKey4, "SoftKey4", 0, 0},
    {HotKey::Up, "Up", 0, 0x26},
    {HotKey::Down, "Down", 0, 0x28},
    {HotKey::Left, "Left", 0, 0x25},
    {HotKey::Right, "Right", 0, 0x27},
    {HotKey::One, "One", 0x61, 0x61},
    {HotKey::Nine, "Nine", 0x69, 0x69},
    {HotKey::Zero, "Zero", 0x60, 0x60},
    {HotKey::Minus, "Minus", 0xBD, 0xBD},
    {HotKey::Dot, "Dot", 0x6E, 0x6E},
    {HotKey::Increase, "Increase", 0x6B, 0x6B},
    {HotKey::Decrease, "Decrease", 0x6D, 0x6D},
}};

// Both flags on and no prefix key anywhere: the same in the default file and
// in a file without the keys.
inline void expectFlagsOnAndNoPrefixes(const HotKeyConfig& config) {
    EXPECT_TRUE(config.onlyWhenForeground());
    EXPECT_TRUE(config.requirePrefixes());
    for (std::size_t section = 0; section < kHotKeySectionCount; ++section) {
        for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
            EXPECT_EQ(config.prefix(static_cast<HotKeySection>(section), slot), 0)
                << kHotKeySectionNames[section] << " prefix " << slot + 1;
        }
    }
}

inline void expectIfAbsentValues(const HotKeyConfig& config) {
    expectFlagsOnAndNoPrefixes(config);
    for (const ExpectedKey& expected : kExpectedKeys) {
        EXPECT_EQ(config.key(expected.key), expected.ifAbsent) << expected.name;
    }
    for (const HotKeyInfo& info : kHotKeys) {
        EXPECT_EQ(config.key(info.key), info.ifAbsent) << info.name;
    }
}

inline void expectDefaultFileValues(const HotKeyConfig& config) {
    expectFlagsOnAndNoPrefixes(config);
    for (const ExpectedKey& expected : kExpectedKeys) {
        EXPECT_EQ(config.key(expected.key), expected.inDefaultFile) << expected.name;
    }
    for (const HotKeyInfo& info : kHotKeys) {
        EXPECT_EQ(config.key(info.key), info.defaultFileValue) << info.name;
    }
}

// Sets every value away from both the default file and the if-absent values,
// so that a load that leaves one untouched is seen.
inline void scramble(HotKeyConfig& config) {
    config.setOnlyWhenForeground(false);
    config.setRequirePrefixes(false);
    for (std::size_t section = 0; section < kHotKeySectionCount; ++section) {
        for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
            config.setPrefix(static_cast<HotKeySection>(section), slot, 0x7F);
        }
    }
    for (const HotKeyInfo& info : kHotKeys) {
        config.setKey(info.key, 0x7F);
    }
}

}  // namespace tessivane::testing
