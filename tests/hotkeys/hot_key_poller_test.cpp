/*
 * Drives HotKeyPoller with a simulated keyboard and records which panel keys it presses. The
 * fixture owns the config, the on/off flag, the key marks and the foreground answer; a test
 * changes these, calls poll() and compares the returned parameter indexes. Each poll() builds a
 * new poller, so whatever carries over from one pass to the next, such as a press already used up,
 * has to live in the fixture's keyboard.
 */
#include "hotkeys/hot_key_poller.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "protocol/key_table.h"

namespace tessivane {
namespace {

constexpr int kVkBackspace = 0x08;
constexpr int kVkEnter = 0x0D;
constexpr int kVkControl = 0x11;
constexpr int kVkUp = 0x26;
constexpr int kVkMainRow5 = 0x35;
constexpr int kVkKeypad1 = 0x61;
constexpr int kVkKeypad5 = 0x65;
constexpr int kVkKeypadPlus = 0x6B;

// hotkeys.ini as a new user has it: Enter on Select and Enter, arrows,
// Backspace on Cancel, the numeric keypad on the number keys.
class HotKeyPollerTest : public ::testing::Test {
  protected:
    HotKeyPollerTest() {
        for (const HotKeyInfo& info : kHotKeys) {
            config.setKey(info.key, info.defaultFileValue);
        }
    }

    // Both callbacks capture the fixture, so inFront is read when the poller asks and not when it
    // is built. The poller must not outlive the test.
    HotKeyPoller poller() {
        HotKeyPollerDeps deps(config, enabled, keyboard);
        deps.programInFront = [this] { return inFront; };
        deps.pressPanelKey = [this](int paramIndex) { presses.push_back(paramIndex); };
        return HotKeyPoller(std::move(deps));
    }
    // Down and up both happen before the poll, so a hit must come from the recorded press, as the
    // key is no longer held.
    void tap(int virtualKey) {
        keyboard.keyDown(virtualKey);
        keyboard.keyUp(virtualKey);
    }
    // Clearing first makes the result the presses of this pass alone.
    std::vector<int> poll() {
        presses.clear();
        poller().pollHotKeys();
        return presses;
    }

    HotKeyConfig config;
    Flag enabled = 1;
    KeyMarks keyboard;
    bool inFront = true;
    std::vector<int> presses;
};

TEST_F(HotKeyPollerTest, EachBindingPressesTheKeyOfItsOwnName) {
    std::set<HotKey> seen;
    for (const HotKeyBinding& binding : kHotKeyBindings) {
        // The enum value serves as an index, which is right only while kHotKeys is in HotKey
        // order; the first check below confirms that for each bound key.
        const HotKeyInfo& info = kHotKeys[static_cast<std::size_t>(binding.key)];
        EXPECT_EQ(info.key, binding.key);
        EXPECT_EQ(kKeyTable[binding.paramIndex].name, info.name);
        EXPECT_TRUE(seen.insert(binding.key).second) << info.name << " is bound twice";
    }
}

TEST_F(HotKeyPollerTest, EnterBoundTwiceFiresOnlyForSelectWhichIsTestedFirst) {
    // Select's query takes the press, so the Enter binding, asked later in the same pass, finds
    // none.
    tap(kVkEnter);
    EXPECT_EQ(poll(), std::vector<int>{kSelect});
    EXPECT_TRUE(poll().empty());
}

TEST_F(HotKeyPollerTest, AHeldKeyFiresOnceUntilItIsPressedAgain) {
    keyboard.keyDown(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
    EXPECT_TRUE(poll().empty());
    // Without this release the next keyDown would be that of a key already held, not a new press.
    keyboard.keyUp(kVkKeypad5);
    tap(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
}

TEST_F(HotKeyPollerTest, TheMainRowDigitIsNotTheKeypadDigit) {
    tap(kVkMainRow5);
    EXPECT_TRUE(poll().empty());
}

TEST_F(HotKeyPollerTest, KeysHitInOnePassArePressedInTableOrder) {
    tap(kVkUp);
    tap(kVkBackspace);
    tap(kVkKeypad1);
    // Tapped as Up, Backspace, keypad 1, but reported as One, Cancel, Up: the order of the
    // bindings decides, not that of the taps.
    EXPECT_EQ(poll(), (std::vector<int>{kOne, kCancel, kUp}));
}

TEST_F(HotKeyPollerTest, ARequiredPrefixMustBeHeldAndAHitWithoutItIsSpent) {
    // Relies on a new HotKeyConfig requiring prefixes, as no test here switches that on.
    config.setPrefix(HotKeySection::Keypad, 0, kVkControl);
    tap(kVkKeypad5);
    EXPECT_TRUE(poll().empty());
    keyboard.keyDown(kVkControl);
    EXPECT_TRUE(poll().empty()) << "the press of keypad 5 made without Control came back";
    tap(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
}

TEST_F(HotKeyPollerTest, AKeypadPrefixDoesNotGuardTheKnobKeys) {
    config.setPrefix(HotKeySection::Keypad, 1, kVkControl);
    tap(kVkKeypadPlus);
    EXPECT_EQ(poll(), std::vector<int>{kIncrease});
}

TEST_F(HotKeyPollerTest, PrefixesAreIgnoredWhenNotRequired) {
    config.setPrefix(HotKeySection::Keypad, 2, kVkControl);
    config.setRequirePrefixes(false);
    tap(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
}

TEST_F(HotKeyPollerTest, APrefixPressedAndReleasedSinceItWasLastAskedAboutCounts) {
    config.setPrefix(HotKeySection::Keypad, 0, kVkControl);
    tap(kVkControl);
    tap(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
    // The first poll used up the Control press, so this second keypad 5 has no prefix left to go
    // with it.
    tap(kVkKeypad5);
    EXPECT_TRUE(poll().empty()) << "one press of the prefix counted twice";
}

TEST_F(HotKeyPollerTest, WithAnotherProgramInFrontNoKeyIsQueried) {
    inFront = false;
    tap(kVkKeypad5);
    EXPECT_TRUE(poll().empty());
    // takePressed still finds the mark, so the poller must test the foreground rule before it asks
    // about keys.
    EXPECT_TRUE(keyboard.takePressed(kVkKeypad5)) << "the press was queried and lost";
}

TEST_F(HotKeyPollerTest, WithoutTheForegroundRuleKeysActWhateverIsInFront) {
    config.setOnlyWhenForeground(false);
    inFront = false;
    tap(kVkKeypad5);
    EXPECT_EQ(poll(), std::vector<int>{kFive});
}

TEST_F(HotKeyPollerTest, SwitchedOffHotKeysQueryNothing) {
    enabled = 0;
    tap(kVkKeypad5);
    EXPECT_TRUE(poll().empty());
    EXPECT_FALSE(poller().isHotKeyHit(kVkKeypad5));
    enabled = 1;
    // The single tap from above still hits, which shows that neither call made while switched off
    // consumed it.
    EXPECT_TRUE(poller().isHotKeyHit(kVkKeypad5));
}

TEST_F(HotKeyPollerTest, AnUnboundKeyNeverHits) {
    // Marking code 0 as down makes the check meaningful: the false must come from the poller
    // refusing 0, not from a missing press.
    keyboard.keyDown(0);
    EXPECT_FALSE(poller().isHotKeyHit(0));
}

}  // namespace
}  // namespace tessivane
