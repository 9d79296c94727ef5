/*
 * Checks the simulated unit without any line between: bytes go into feed(), and the tests look at
 * the reply, the drawn screen, the key log and the request count. Each case builds a fresh unit,
 * so keys pressed in one leave nothing behind for the next. Table-driven suites cover single keys,
 * key sequences and the cutting of a byte stream into messages; the other tests cover hold keys, a
 * program change, the soft-key zones and the dump itself.
 */
#include "sim/simulated_unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/program_change.h"
#include "sim/lcd_canvas.h"
#include "sim/screen_text.h"
#include "sim/unit_pages.h"
#include "unit_bytes.h"

namespace tessivane::sim {
namespace {

using test::Bytes;
using test::keyMessage;
using test::screenRequest;
using testing::ElementsAre;
using testing::IsEmpty;

// Cuts a reply at multiples of kDumpLength. A shorter tail is dropped silently, so callers compare
// the total size themselves; an empty reply gives no screens. A payload that will not decode makes
// value() throw, which fails the test.
std::vector<MonoBitmap> decodeAllDumps(const Bytes& reply) {
    std::vector<MonoBitmap> screens;
    for (std::size_t at = 0; at + kDumpLength <= reply.size(); at += kDumpLength) {
        EXPECT_TRUE(isDumpStart(reply, at)) << "at " << at;
        screens.push_back(decodeDumpPayload(reply.data() + at + kDumpStartBytes).value());
    }
    return screens;
}

class EveryKeyTest : public testing::TestWithParam<int> {};

TEST_P(EveryKeyTest, ChangesTheScreenAndIsLoggedUnderItsIndex) {
    SimulatedUnit unit;
    const MonoBitmap before = unit.screen();
    const UnitReply reply = unit.feed(keyMessage(GetParam()));
    EXPECT_THAT(reply.bytes, IsEmpty());
    EXPECT_NE(unit.screen().bytes, before.bytes);
    EXPECT_THAT(unit.receivedKeys(), ElementsAre(GetParam()));
    EXPECT_EQ(unit.screenRequestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllKeys, EveryKeyTest, testing::Range(kFirstKeyIndex, kParameterCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kKeyTable[info.param].name);
                         });

// The keys are pressed in order on a fresh unit; then every text in shown must be on the screen
// and none of notShown. An empty list checks nothing on its side.
struct ShownCase {
    const char* name;
    std::vector<const char*> keys;
    std::vector<const char*> shown;
    std::vector<const char*> notShown;
};

void PrintTo(const ShownCase& shown, std::ostream* out) {
    *out << shown.name;
}

class KeyEffectTest : public testing::TestWithParam<ShownCase> {};

TEST_P(KeyEffectTest, ScreenShowsTheEffect) {
    SimulatedUnit unit;
    for (const char* key : GetParam().keys) {
        unit.feed(keyMessage(key));
    }
    const MonoBitmap screen = unit.screen();
    for (const char* text : GetParam().shown) {
        EXPECT_TRUE(showsText(screen, text)) << "missing: " << text;
    }
    for (const char* text : GetParam().notShown) {
        EXPECT_FALSE(showsText(screen, text)) << "still shown: " << text;
    }
}

// The expected texts follow from the unit's starting state. The value begins at 50, so two
// Increase presses give 52 and one Decrease gives 49. The cursor begins on ALGORITHM with PRESET
// to its right and TEMPO below; Up then Left wraps to ROUTING. Nine digits typed into an entry of
// eight lose the oldest, leaving 23456789. Enter after 42 on the program page loads program 42,
// while Enter on the setup page just reports the entry.
const ShownCase kShownCases[] = {
    {"ProgramPage", {"Program"}, {"PROGRAM", "BANK"}, {"(2)"}},
    {"ProgramAgainTurnsToSecondView", {"Program", "Program"}, {"PROGRAM (2)"}, {}},
    {"ParameterPage", {"Parameter"}, {"PARAMETER", "FEEDBACK"}, {}},
    {"SetupPage", {"Setup"}, {"SETUP", "MIDI CHANNEL"}, {}},
    {"LevelsPage", {"Levels"}, {"LEVELS", "BALANCE"}, {}},
    {"ProcessorTogglesDsp", {"Processor"}, {"DSP B"}, {"DSP A"}},
    {"ProcessorTwiceBackToA", {"Processor", "Processor"}, {"DSP A"}, {"DSP B"}},
    {"BypassMark", {"Bypass"}, {"BYPASS"}, {}},
    {"BypassTwiceClearsMark", {"Bypass", "Bypass"}, {}, {"BYPASS"}},
    {"LoadProgram", {"Program", "Four", "Two", "Enter"}, {"LOADED 42", "PGM 42", "> _"}, {}},
    {"EntryTakesDotAndMinus", {"One", "Dot", "Minus", "Zero"}, {"> 1.-0_"}, {}},
    {"EntryKeepsLastEightCharacters",
     {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"},
     {"> 23456789_"},
     {}},
    {"CancelClearsEntry", {"Seven", "Seven", "Cancel"}, {"CANCELLED", "> _"}, {"77"}},
    {"EnterElsewhereShowsEntry", {"Setup", "Three", "Enter"}, {"ENTERED 3"}, {"LOADED"}},
    {"Increase", {"Increase", "Increase"}, {"VAL 52"}, {}},
    {"Decrease", {"Decrease"}, {"VAL 49"}, {}},
    {"SelectAtCursor", {"Select"}, {"SELECTED ALGORITHM"}, {}},
    {"CursorRight", {"Right", "Select"}, {"SELECTED PRESET"}, {}},
    {"CursorDown", {"Down", "Select"}, {"SELECTED TEMPO"}, {}},
    {"CursorWrapsUpAndLeft", {"Up", "Left", "Select"}, {"SELECTED ROUTING"}, {}},
    {"ProgramHold", {"ProgramHold"}, {"PROGRAM HOLD"}, {}},
    {"SoftKeyNamesItsLabel", {"Parameter", "SoftKey3"}, {"SOFT 3 PAGE 3"}, {}},
    {"SoftKeyHold", {"SoftKey4Hold"}, {"SOFT 4 HOLD"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyEffectTest, testing::ValuesIn(kShownCases),
                         [](const testing::TestParamInfo<ShownCase>& info) {
                             return std::string(info.param.name);
                         });

// EveryKeyTest would still pass if a hold key drew the same as its plain key, so each pair is fed
// to two fresh units and compared.
TEST(SimulatedUnitTest, HoldVariantsLookDifferentFromTheirPlainKeys) {
    const std::pair<const char*, const char*> pairs[] = {
        {"Program", "ProgramHold"},   {"Parameter", "ParameterHold"}, {"Setup", "SetupHold"},
        {"SoftKey1", "SoftKey1Hold"}, {"SoftKey2", "SoftKey2Hold"},   {"SoftKey3", "SoftKey3Hold"},
        {"SoftKey4", "SoftKey4Hold"},
    };
    for (const auto& [plain, hold] : pairs) {
        SimulatedUnit plainUnit;
        SimulatedUnit holdUnit;
        plainUnit.feed(keyMessage(plain));
        holdUnit.feed(keyMessage(hold));
        EXPECT_NE(plainUnit.screen().bytes, holdUnit.screen().bytes) << hold;
    }
}

TEST(SimulatedUnitTest, ProgramChangeSequenceLeavesTheLoadedProgramOnScreen) {
    SimulatedUnit unit;
    for (const SequenceStep& step : programChangeSteps("1x2")) {
        // Steps of other kinds are passed over; for a key step, value is the key's index and goes
        // to the int overload of keyMessage().
        if (step.kind == SequenceStep::Kind::Key) {
            unit.feed(keyMessage(step.value));
        }
    }
    // The x adds no digit, so 1x2 loads program 12.
    EXPECT_TRUE(showsText(unit.screen(), "PGM 12"));
    EXPECT_TRUE(showsText(unit.screen(), "PARAMETER"));
    EXPECT_EQ(unit.receivedKeys().size(), 20u + 6u);
}

// The soft-key zones of the mirrored LCD: the bottom fifth, four columns.
struct Zone {
    // Both ends count, so the first zone, 4 to 60, is 57 columns wide.
    int left;
    int right;  // inclusive
};
constexpr Zone kExpectedZones[] = {{4, 60}, {63, 120}, {125, 180}, {185, 236}};
// Four fifths of 64 rows is 51.2, rounded up to 52, so the strip is rows 52 to 63.
constexpr int kBottomFifthTop = 52;

TEST(SimulatedUnitTest, SoftKeyLabelsSitInTheirZonesOnEveryPage) {
    const std::pair<const char*, UnitPage> pages[] = {{nullptr, UnitPage::Home},
                                                      {"Program", UnitPage::Program},
                                                      {"Parameter", UnitPage::Parameter},
                                                      {"Setup", UnitPage::Setup},
                                                      {"Levels", UnitPage::Levels}};
    for (const auto& [key, page] : pages) {
        SimulatedUnit unit;
        if (key != nullptr) {
            unit.feed(keyMessage(key));
        }
        const auto& labels = softKeyLabels(page);
        for (int number = 0; number < 4; ++number) {
            const std::string label(labels[number]);
            const auto place = findText(unit.screen(), label, kBottomFifthTop);
            ASSERT_TRUE(place.has_value()) << label;
            EXPECT_GE(place->x, kExpectedZones[number].left) << label;
            // The last column is x plus width less one: a label 20 wide at x 4 ends at 23, within
            // the limit of 60.
            EXPECT_LE(place->x + textWidth(label) - 1, kExpectedZones[number].right) << label;
        }
    }
}

TEST(SimulatedUnitTest, SoftKeyHighlightStaysInsideItsOwnZone) {
    const char* keys[] = {"SoftKey1", "SoftKey2", "SoftKey3", "SoftKey4"};
    for (int number = 0; number < 4; ++number) {
        SimulatedUnit unit;
        const MonoBitmap before = unit.screen();
        unit.feed(keyMessage(keys[number]));
        const MonoBitmap after = unit.screen();
        // Counted so that a key that draws nothing in the strip fails; the zone checks alone would
        // then pass without comparing anything. Changes above row 52 are not looked at.
        int changed = 0;
        for (int y = kBottomFifthTop; y < 64; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (before.isWhite(x, y) != after.isWhite(x, y)) {
                    ++changed;
                    EXPECT_GE(x, kExpectedZones[number].left) << keys[number];
                    EXPECT_LE(x, kExpectedZones[number].right) << keys[number];
                }
            }
        }
        EXPECT_GT(changed, 0) << keys[number];
    }
}

TEST(SimulatedUnitTest, ScreenRequestIsAnsweredWithADumpOfTheScreen) {
    SimulatedUnit unit;
    // A page other than home is chosen so that the dump must carry the current screen, not the
    // starting one.
    unit.feed(keyMessage("Levels"));
    const UnitReply reply = unit.feed(screenRequest());
    ASSERT_EQ(reply.bytes.size(), kDumpLength);
    EXPECT_FALSE(reply.hangUp);
    EXPECT_EQ(reply.bytes.back(), kSysexEnd);
    const auto decoded = decodeDumpPayload(reply.bytes.data() + kDumpStartBytes);
    ASSERT_TRUE(decoded.has_value());
    const MonoBitmap screen = unit.screen();
    EXPECT_EQ(decoded->width, 240u);
    EXPECT_EQ(decoded->height, 64u);
    EXPECT_EQ(decoded->bytes, screen.bytes);
    EXPECT_TRUE(showsText(*decoded, "LEVELS"));
    EXPECT_EQ(unit.screenRequestCount(), 1);
}

struct FramingCase {
    const char* name;
    std::vector<Bytes> chunks;  // fed one call each
    int dumps;                  // expected in all replies together, each of the final screen
    std::vector<int> keys;
};

void PrintTo(const FramingCase& framing, std::ostream* out) {
    *out << framing.name;
}

class FramingTest : public testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, ActsOnWholeMessagesOnly) {
    // One unit takes all chunks in turn, so a message begun in one call may be finished by the
    // next.
    SimulatedUnit unit;
    Bytes replies;
    for (const Bytes& chunk : GetParam().chunks) {
        const UnitReply reply = unit.feed(chunk);
        replies.insert(replies.end(), reply.bytes.begin(), reply.bytes.end());
    }
    // The size is checked first, as decodeAllDumps() ignores a partial dump at the end.
    EXPECT_EQ(replies.size(), kDumpLength * GetParam().dumps);
    for (const MonoBitmap& screen : decodeAllDumps(replies)) {
        EXPECT_EQ(screen.bytes, unit.screen().bytes);
    }
    EXPECT_EQ(unit.receivedKeys(), GetParam().keys);
    EXPECT_EQ(unit.screenRequestCount(), GetParam().dumps);
}

// Has to stay above kFramingCases: dynamic initialisation in a file runs top to bottom, and the
// table copies from both constants.
const Bytes kRequest = screenRequest();
const Bytes kEnterKey = keyMessage("Enter");

// A request is 6 bytes: F0 1C 70, a device byte, 18 and F7. A key message is 14: the same start
// with 01 for 18, then eight nibbles and F7. Splitting Enter after 9 bytes therefore cuts between
// its fourth and fifth nibble. A status byte such as 90 abandons the message under way, and the 18
// F7 left behind it is noise. A new F0 starts afresh, which saves the request after a truncated
// key. 7F and 05 are both accepted as device byte.
const FramingCase kFramingCases[] = {
    {"RequestSplitAcrossReads", {{0xF0, 0x1C, 0x70}, {0x00, 0x18, 0xF7}}, 1, {}},
    {"KeySplitAcrossReads",
     {Bytes(kEnterKey.begin(), kEnterKey.begin() + 9),
      Bytes(kEnterKey.begin() + 9, kEnterKey.end())},
     0,
     {kEnter}},
    {"NoiseBeforeRequest", {test::joined({{0x12, 0x34, 0xF7, 0x00}, kRequest})}, 1, {}},
    {"TruncatedKeyThenRequest",
     {test::joined({{0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F}, kRequest})},
     1,
     {}},
    {"StatusByteAbortsMessage", {{0xF0, 0x1C, 0x70, 0x00, 0x90, 0x18, 0xF7}}, 0, {}},
    {"DeviceByteIgnored",
     {{0xF0, 0x1C, 0x70, 0x7F, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0E, 0x0F, 0xF7},
      {0xF0, 0x1C, 0x70, 0x05, 0x18, 0xF7}},
     1,
     {kEnter}},
    {"OtherManufacturerIgnored", {{0xF0, 0x1D, 0x70, 0x00, 0x18, 0xF7}}, 0, {}},
    {"RequestWithPayloadIgnored", {{0xF0, 0x1C, 0x70, 0x00, 0x18, 0x00, 0xF7}}, 0, {}},
    {"KeyWithSevenNibblesIgnored",
     {{0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0E, 0x0F, 0xF7}},
     0,
     {}},
    {"WordNoKeySendsIgnored",
     {keyMessage(kEnter),
      {0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xF7}},
     0,
     {kEnter}},
    {"KeyAndTwoRequestsInOneRead", {test::joined({kEnterKey, kRequest, kRequest})}, 2, {kEnter}},
};

INSTANTIATE_TEST_SUITE_P(Messages, FramingTest, testing::ValuesIn(kFramingCases),
                         [](const testing::TestParamInfo<FramingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SimulatedUnitTest, UnknownWordLeavesTheScreenAlone) {
    SimulatedUnit unit;
    const MonoBitmap before = unit.screen();
    // The nibbles are sent highest first, so the word is FFFFFFF7: one bit clear, as in Enter's
    // FFFFFFEF, but one with no key behind it.
    unit.feed(Bytes{0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x07,
                    0xF7});  // bit 3 belongs to no key
    EXPECT_EQ(unit.screen().bytes, before.bytes);
    EXPECT_THAT(unit.receivedKeys(), IsEmpty());
}

}  // namespace
}  // namespace tessivane::sim
