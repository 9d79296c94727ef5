/*
 * Feeds ini text through IniProfile::parse and loadHotKeyConfig and checks the HotKeyConfig that
 * comes out. Most tests go through loaded(), which hands scramble a new config before the load, so
 * the checks see what the load itself put there. One table covers single values, two tests compare
 * whole configs with shared expectations, and the last loads twice into one config to show that
 * the second load starts over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "hot_key_expectations.h"
#include "hotkeys/hot_key_file.h"

namespace tessivane {
namespace {

using testing::expectDefaultFileValues;
using testing::expectIfAbsentValues;
using testing::scramble;

// On the heap: HotKeyConfig holds atomics and cannot be returned by value.
std::unique_ptr<HotKeyConfig> loaded(std::string_view text) {
    auto config = std::make_unique<HotKeyConfig>();
    scramble(*config);
    loadHotKeyConfig(IniProfile::parse(text), *config);
    return config;
}

TEST(LoadHotKeyConfig, ReadsOneValue) {
    using Probe = std::function<std::int32_t(const HotKeyConfig&)>;
    // The probe outlives this call, since the table below stores it, so it captures the key by
    // value; a reference to the parameter would dangle.
    const auto key = [](HotKey which) {
        return Probe([which](const HotKeyConfig& c) { return c.key(which); });
    };
    const auto prefix = [](HotKeySection section, std::size_t slot) {
        return Probe([=](const HotKeyConfig& c) { return c.prefix(section, slot); });
    };
    // Flags become 1 or 0 to share the int32 column with key codes, so a file value of 2 is
    // expected as 1.
    const Probe foreground = [](const HotKeyConfig& c) { return c.onlyWhenForeground() ? 1 : 0; };
    const Probe prefixes = [](const HotKeyConfig& c) { return c.requirePrefixes() ? 1 : 0; };
    // Slots count from 0 while the file's names count from 1: UsePrefix2 is slot 1 and UsePrefix3
    // is slot 2. An absent key and an empty one differ: without a line Eight is 104, but "Five="
    // gives 0.
    const struct {
        const char* what;
        std::string text;
        Probe probe;
        std::int32_t expected;
    } cases[] = {
        {"Up as in the default file", "[Navigation]\r\nUp=0x26\t\t\t; Up Arrow\r\n",
         key(HotKey::Up), 38},
        {"Up in decimal", "[Navigation]\nUp=38\n", key(HotKey::Up), 38},
        {"Up after a byte-order mark", "\xEF\xBB\xBF[Navigation]\r\nUp=0x26\r\n", key(HotKey::Up),
         38},
        {"key names ignore case", "[navigation]\nup=0x26\n", key(HotKey::Up), 38},
        {"Up under another section", "[Keypad]\nUp=0x26\n", key(HotKey::Up), 0},
        {"Eight absent", "", key(HotKey::Eight), 104},
        {"Nine absent", "[Keypad]\nOne=0x31\n", key(HotKey::Nine), 105},
        {"Five present but empty", "[Keypad]\nFive=\n", key(HotKey::Five), 0},
        {"Five cleared with 0", "[Keypad]\nFive=0\n", key(HotKey::Five), 0},
        {"Decrease in its section", "[Knob]\nDecrease=0xBD\n", key(HotKey::Decrease), 0xBD},
        {"foreground flag 2 is on", "[HotKeyModifiers]\nHotKeysActiveOnlyWhenTopmostWindow=2\n",
         foreground, 1},
        {"foreground flag 0 is off", "[HotKeyModifiers]\nHotKeysActiveOnlyWhenTopmostWindow=0\n",
         foreground, 0},
        {"prefix flag 0 is off",
         "[HotKeyModifiers]\nRequireHotKeyPrefixesOnlyWhenNotTopmostWindow=0\n", prefixes, 0},
        {"prefix flag absent is on", "[HotKeyModifiers]\n", prefixes, 1},
        {"second Knob prefix", "[Knob]\nUsePrefix2=0x11\n", prefix(HotKeySection::Knob, 1), 0x11},
        {"prefix of another section", "[Knob]\nUsePrefix2=0x11\n",
         prefix(HotKeySection::Screens, 1), 0},
        {"third Screens prefix", "[Screens]\nUsePrefix3=0xA2\n", prefix(HotKeySection::Screens, 2),
         0xA2},
    };
    for (const auto& c : cases) {
        // The temporary config lives until the end of this full expression, long enough for the
        // probe to read it and return a plain number.
        EXPECT_EQ(c.probe(*loaded(c.text)), c.expected) << c.what;
    }
}

TEST(LoadHotKeyConfig, FileWithoutKeysGivesIfAbsentValues) {
    expectIfAbsentValues(*loaded(""));
    // Up counts only under its own section, so this text has to give the same values as an empty
    // one.
    expectIfAbsentValues(*loaded("; comment only\r\n[Other]\r\nUp=0x26\r\n"));
}

TEST(LoadHotKeyConfig, DefaultFileGivesItsValues) {
    expectDefaultFileValues(*loaded(defaultHotKeyFileText()));
}

// A reload after the user edits the file must not keep values the file no
// longer has.
TEST(LoadHotKeyConfig, ReloadReplacesEveryValue) {
    HotKeyConfig config;
    loadHotKeyConfig(IniProfile::parse("[Keypad]\nFive=0x35\n[HotKeyModifiers]\n"
                                       "HotKeysActiveOnlyWhenTopmostWindow=0\n"
                                       "[Navigation]\nUsePrefix1=0x10\nUp=0x57\n"),
                     config);
    // These stop the test on failure: unless the first load took effect, the second would have
    // nothing to replace.
    ASSERT_EQ(config.key(HotKey::Five), 0x35);
    ASSERT_FALSE(config.onlyWhenForeground());
    ASSERT_EQ(config.prefix(HotKeySection::Navigation, 0), 0x10);
    ASSERT_EQ(config.key(HotKey::Up), 0x57);

    // Six=0x66 is 102, in line with the 104 and 105 expected above for an absent Eight and Nine,
    // so the if-absent check still applies.
    loadHotKeyConfig(IniProfile::parse("[Keypad]\nSix=0x66\n"), config);
    expectIfAbsentValues(config);
}

}  // namespace
}  // namespace tessivane
