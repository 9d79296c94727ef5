/*
 * Sets a SimulatedUnit to answer screen requests wrongly in various ways, and checks the reply
 * bytes, the hang-up flag and the unit's counters. The fixture presses Setup first; a test then
 * sets a mode, feeds a screen request and examines the returned UnitReply. A setting holds a mode,
 * a length where 0 means the mode's default, and a count of answers after which the unit behaves
 * normally again. Good dumps inside a reply are decoded and compared with unit.screen(). The tests
 * at the end cover the text form of the modes.
 */
#include "sim/misbehaviour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "protocol/messages.h"
#include "sim/simulated_unit.h"
#include "unit_bytes.h"

namespace tessivane::sim {
namespace {

using test::Bytes;
using test::keyMessage;
using test::screenRequest;

class MisbehaviourTest : public testing::Test {
  protected:
    // One key is pressed first, so receivedKeys() is not empty and its last entry is known to be
    // Setup.
    void SetUp() override { unit.feed(keyMessage("Setup")); }

    // The setting stays in the unit after this request, so a later feed in the same test is
    // answered by it too.
    UnitReply requestWith(Misbehaviour mode, std::size_t length = 0) {
        unit.setMisbehaviour({mode, length});
        return unit.feed(screenRequest());
    }

    // `start` is the index of the dump's F0. A whole dump must follow from there, because the
    // decoder gets a bare pointer and no length. value() throws if the decoder refuses the dump,
    // which fails the test.
    MonoBitmap decodeAt(const Bytes& bytes, std::size_t start) {
        return decodeDumpPayload(bytes.data() + start + kDumpStartBytes).value();
    }

    SimulatedUnit unit;
};

// MisbehaviourTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ShortReplyTest : public MisbehaviourTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(ShortReplyTest, ReplyIsAShortSysexOfTheGivenLengthWithNoDumpInIt) {
    const UnitReply reply = requestWith(Misbehaviour::ShortReply, GetParam());
    ASSERT_EQ(reply.bytes.size(), GetParam());
    EXPECT_EQ(reply.bytes.front(), kSysexStart);
    EXPECT_EQ(reply.bytes.back(), kSysexEnd);
    // Both ends of the reply look like a SysEx message, so it is the missing start sequence that
    // keeps it from being taken for a dump.
    EXPECT_FALSE(findFirstDumpStart(reply.bytes).has_value());
    EXPECT_FALSE(reply.hangUp);
}

// describeReceived calls 34 to 36 bytes over serial a short reply: 35 is inside that range, 33 and
// 37 just outside it.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortReplyTest, testing::Values(35u, 33u, 37u));

// With no length given the reply is still a short SysEx, far too short to be
// taken for a dump.
TEST_F(MisbehaviourTest, AShortReplyWithNoLengthIsTheDefaultShortSysex) {
    const UnitReply reply = requestWith(Misbehaviour::ShortReply);
    ASSERT_EQ(reply.bytes.size(), kDefaultShortReplyLength);
    EXPECT_LT(reply.bytes.size(), kDumpLength);
    EXPECT_EQ(reply.bytes.front(), kSysexStart);
    EXPECT_EQ(reply.bytes.back(), kSysexEnd);
    EXPECT_FALSE(findFirstDumpStart(reply.bytes).has_value());
}

TEST_F(MisbehaviourTest, GarbageHasNoF0AndIsFollowedByAGoodDump) {
    const UnitReply reply = requestWith(Misbehaviour::GarbageBeforeDump);
    // The size must hold first, because the lines below step 100 bytes into the reply and decode a
    // whole dump from there.
    ASSERT_EQ(reply.bytes.size(), 100 + kDumpLength);
    EXPECT_EQ(std::count(reply.bytes.begin(), reply.bytes.begin() + 100, kSysexStart), 0);
    ASSERT_EQ(findFirstDumpStart(reply.bytes), 100u);
    EXPECT_EQ(decodeAt(reply.bytes, 100).bytes, unit.screen().bytes);
}

TEST_F(MisbehaviourTest, GarbageLengthIsConfigurable) {
    const UnitReply reply = requestWith(Misbehaviour::GarbageBeforeDump, 7);
    EXPECT_EQ(findFirstDumpStart(reply.bytes), 7u);
}

TEST_F(MisbehaviourTest, WrongSizeFieldSays1919AndTheDecoderRefusesIt) {
    const UnitReply reply = requestWith(Misbehaviour::WrongSizeField);
    ASSERT_EQ(reply.bytes.size(), kDumpLength);
    ASSERT_TRUE(isDumpStart(reply.bytes, 0));
    const DumpHeader header = decodeDumpHeader(reply.bytes.data() + kDumpStartBytes);
    EXPECT_EQ(header.size, 1919u);
    // Width and height are right, so the size, one below 1920, is what the decoder refuses.
    EXPECT_EQ(header.width, 240u);
    EXPECT_EQ(header.height, 64u);
    EXPECT_FALSE(decodeDumpPayload(reply.bytes.data() + kDumpStartBytes).has_value());
}

TEST_F(MisbehaviourTest, SilentSendsNothingButCountsTheRequest) {
    const UnitReply reply = requestWith(Misbehaviour::Silent);
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_FALSE(reply.hangUp);
    // The count tells a unit that got the request and kept quiet from one that never got it.
    EXPECT_EQ(unit.screenRequestCount(), 1);
}

TEST_F(MisbehaviourTest, TwoDumpsOnlyTheLaterShowsTheScreen) {
    const UnitReply reply = requestWith(Misbehaviour::TwoDumps);
    ASSERT_EQ(reply.bytes.size(), 2 * kDumpLength);
    EXPECT_EQ(findFirstDumpStart(reply.bytes), 0u);
    // The dumps stand back to back, so the later start is one dump length in. A receiver that
    // settled for the first start would decode a picture that is not on the screen.
    ASSERT_EQ(findLastDumpStart(reply.bytes), kDumpLength);
    const MonoBitmap first = decodeAt(reply.bytes, 0);
    const MonoBitmap second = decodeAt(reply.bytes, kDumpLength);
    EXPECT_EQ(second.bytes, unit.screen().bytes);
    EXPECT_NE(first.bytes, second.bytes);
    EXPECT_NE(first.isWhite(0, 0), second.isWhite(0, 0));  // the marked corner
}

TEST_F(MisbehaviourTest, CloseMidDumpSendsTheFirstHalfAndHangsUp) {
    unit.setMisbehaviour({Misbehaviour::CloseMidDump});
    // The key after the request is lost with the line.
    const UnitReply reply = unit.feed(test::joined({screenRequest(), keyMessage("Bypass")}));
    EXPECT_TRUE(reply.hangUp);
    // 3872 / 2 = 1936 bytes. The check also keeps std::equal inside `whole`, which it reads for as
    // long as the reply lasts.
    ASSERT_EQ(reply.bytes.size(), kDumpLength / 2);
    // This can be built after the feed: Bypass was dropped, so the screen is still the one the
    // reply was cut from.
    const Bytes whole = buildScreenDump(unit.screen());
    EXPECT_TRUE(std::equal(reply.bytes.begin(), reply.bytes.end(), whole.begin()));
    EXPECT_EQ(unit.receivedKeys().back(), keyIndexByName("Setup"));
}

TEST_F(MisbehaviourTest, NormalResumesAfterTheCountedAnswers) {
    // The third value is the number of answers the mode applies to: two of 33 bytes, then a clean
    // dump.
    unit.setMisbehaviour({Misbehaviour::ShortReply, 33, 2});
    EXPECT_EQ(unit.feed(screenRequest()).bytes.size(), 33u);
    EXPECT_EQ(unit.feed(screenRequest()).bytes.size(), 33u);
    const UnitReply third = unit.feed(screenRequest());
    ASSERT_EQ(third.bytes.size(), kDumpLength);
    EXPECT_EQ(decodeAt(third.bytes, 0).bytes, unit.screen().bytes);
    // Two answers used up the count, and the third did not take it below 0, where
    // parseMisbehaviour leaves a setting that has no count.
    EXPECT_EQ(unit.misbehaviour().times, 0);
}

// What each answer of one setting is, in order: the short reply's length, or
// where the good dump starts (0 for a clean dump).
struct AnswerStep {
    bool shortReply;
    std::size_t length;
};

// `answers` has one entry for each request the test sends. With {ShortThenGarbage, 0, 2} the short
// reply of 35 bytes and the dump after 100 bytes of garbage use up the count of 2, so the entries
// after them are clean dumps.
struct SequenceCase {
    const char* name;
    MisbehaviourSettings settings;
    std::vector<AnswerStep> answers;
};

void PrintTo(const SequenceCase& sequence, std::ostream* out) {
    *out << sequence.name;
}

class AnswerSequenceTest : public MisbehaviourTest,
                           public testing::WithParamInterface<SequenceCase> {};

TEST_P(AnswerSequenceTest, EachAnswerIsWhatTheModeSaysForItsTurn) {
    unit.setMisbehaviour(GetParam().settings);
    // A dump with garbage before it still counts as whole, while a short reply adds nothing:
    // ShortThenGarbageTwiceThenNormal ends at 3.
    int dumps = 0;
    for (std::size_t i = 0; i < GetParam().answers.size(); ++i) {
        // Names the turn in failure messages, since the same checks run for each answer.
        SCOPED_TRACE("answer " + std::to_string(i));
        const AnswerStep& step = GetParam().answers[i];
        const UnitReply reply = unit.feed(screenRequest());
        if (step.shortReply) {
            ASSERT_EQ(reply.bytes.size(), step.length);
            EXPECT_EQ(reply.bytes.front(), kSysexStart);
            EXPECT_EQ(reply.bytes.back(), kSysexEnd);
            EXPECT_FALSE(findFirstDumpStart(reply.bytes).has_value());
            continue;
        }
        ++dumps;
        ASSERT_EQ(reply.bytes.size(), step.length + kDumpLength);
        // For a clean dump the length is 0 and this range is empty, so the count is 0 without a
        // special case.
        EXPECT_EQ(std::count(reply.bytes.begin(), reply.bytes.begin() + step.length, kSysexStart),
                  0);
        // Fatal on a mismatch, since decodeAt would otherwise read from the wrong place.
        ASSERT_EQ(findFirstDumpStart(reply.bytes), step.length);
        EXPECT_EQ(decodeAt(reply.bytes, step.length).bytes, unit.screen().bytes);
    }
    EXPECT_EQ(unit.wholeDumpsSent(), dumps);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AnswerSequenceTest,
    testing::Values(SequenceCase{"ShortThenGarbageDefaults",
                                 {Misbehaviour::ShortThenGarbage},
                                 {{true, 35}, {false, 100}, {false, 100}, {false, 100}}},
                    SequenceCase{"ShortThenGarbageOfN",
                                 {Misbehaviour::ShortThenGarbage, 20},
                                 {{true, 20}, {false, 20}, {false, 20}}},
                    SequenceCase{"ShortThenGarbageTwiceThenNormal",
                                 {Misbehaviour::ShortThenGarbage, 0, 2},
                                 {{true, 35}, {false, 100}, {false, 0}, {false, 0}}},
                    SequenceCase{"ShortThenGarbageOnceThenNormal",
                                 {Misbehaviour::ShortThenGarbage, 0, 1},
                                 {{true, 35}, {false, 0}}},
                    SequenceCase{"ShortEveryTime",
                                 {Misbehaviour::ShortReply},
                                 {{true, 35}, {true, 35}, {true, 35}}},
                    SequenceCase{"GarbageEveryTime",
                                 {Misbehaviour::GarbageBeforeDump},
                                 {{false, 100}, {false, 100}}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// The mode keeps track of its turn between requests. Without a fresh start the third answer would
// again be 100 + 3872 bytes; setting the mode again, even to the same value, brings back the
// 35-byte reply.
TEST_F(MisbehaviourTest, ShortThenGarbageStartsOverWhenSetAgain) {
    unit.setMisbehaviour({Misbehaviour::ShortThenGarbage});
    ASSERT_EQ(unit.feed(screenRequest()).bytes.size(), kDefaultShortReplyLength);
    ASSERT_EQ(unit.feed(screenRequest()).bytes.size(), kDefaultGarbageLength + kDumpLength);
    unit.setMisbehaviour({Misbehaviour::ShortThenGarbage});
    EXPECT_EQ(unit.feed(screenRequest()).bytes.size(), kDefaultShortReplyLength);
}

TEST_F(MisbehaviourTest, KeysStillWorkWhileMisbehaving) {
    unit.setMisbehaviour({Misbehaviour::Silent});
    // Has to be a copy, to keep the picture from before the key.
    const MonoBitmap before = unit.screen();
    // Silent holds back the answer to a screen request, but a key is still acted on and changes
    // the screen.
    unit.feed(keyMessage("Processor"));
    EXPECT_NE(unit.screen().bytes, before.bytes);
}

TEST_F(MisbehaviourTest, ModeCanChangeWhileAnotherThreadFeeds) {
    // Atomic because this thread writes it while `changer` reads it; a plain bool would be a data
    // race.
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            unit.setMisbehaviour({i % 2 == 0 ? Misbehaviour::Silent : Misbehaviour::Normal});
        }
    });
    for (int i = 0; i < 50; ++i) {
        const std::size_t size = unit.feed(screenRequest()).bytes.size();
        // EXPECT and not ASSERT, because a return from here would skip the join, and destroying a
        // joinable std::thread calls std::terminate. Either size may come, depending on the mode
        // in force at that request, but never part of a dump.
        EXPECT_TRUE(size == 0 || size == kDumpLength) << size;
    }
    done = true;
    changer.join();
    // Requests are counted in both modes, so the total does not depend on how the threads
    // interleave.
    EXPECT_EQ(unit.screenRequestCount(), 50);
}

// `mode` is empty for a text that must be refused, and `length` is then not looked at.
struct ParseCase {
    const char* text;
    std::optional<Misbehaviour> mode;
    std::size_t length;
};

void PrintTo(const ParseCase& parse, std::ostream* out) {
    *out << '"' << parse.text << '"';
}

class ParseMisbehaviourTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseMisbehaviourTest, ReadsModeAndLength) {
    const auto parsed = parseMisbehaviour(GetParam().text);
    ASSERT_EQ(parsed.has_value(), GetParam().mode.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->mode, *GetParam().mode);
        EXPECT_EQ(parsed->length, GetParam().length);
        // The text form carries no count, and the negative value marks that none was given.
        EXPECT_LT(parsed->times, 0);
    }
}

// A mode can be spelled in more than one way: short and ShortReply give the same one, and
// TWO_DUMPS is read despite its capitals and underscore. After a colon a length of at least 1 is
// required, so short:, short:0 and short:-1 are refused, while a text without a colon gives length
// 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseMisbehaviourTest,
    testing::Values(ParseCase{"normal", Misbehaviour::Normal, 0},
                    ParseCase{"short", Misbehaviour::ShortReply, 0},
                    ParseCase{"short:33", Misbehaviour::ShortReply, 33},
                    ParseCase{"ShortReply:37", Misbehaviour::ShortReply, 37},
                    ParseCase{"garbage:10", Misbehaviour::GarbageBeforeDump, 10},
                    ParseCase{"GarbageBeforeDump", Misbehaviour::GarbageBeforeDump, 0},
                    ParseCase{"wrong-size", Misbehaviour::WrongSizeField, 0},
                    ParseCase{"silent", Misbehaviour::Silent, 0},
                    ParseCase{"close-mid-dump", Misbehaviour::CloseMidDump, 0},
                    ParseCase{"TWO_DUMPS", Misbehaviour::TwoDumps, 0},
                    ParseCase{"short-then-garbage", Misbehaviour::ShortThenGarbage, 0},
                    ParseCase{"ShortThenGarbage:20", Misbehaviour::ShortThenGarbage, 20},
                    ParseCase{"short-then-garbage:", std::nullopt, 0},
                    ParseCase{"", std::nullopt, 0}, ParseCase{"loud", std::nullopt, 0},
                    ParseCase{"short:", std::nullopt, 0}, ParseCase{"short:x", std::nullopt, 0},
                    ParseCase{"short:0", std::nullopt, 0}, ParseCase{"short:-1", std::nullopt, 0},
                    ParseCase{":35", std::nullopt, 0}));

TEST(MisbehaviourNameTest, EveryNameReadsBackAsItsMode) {
    // The modes are listed by hand, so one added to the enum is tested only once it is added here
    // too.
    for (const Misbehaviour mode :
         {Misbehaviour::Normal, Misbehaviour::ShortReply, Misbehaviour::GarbageBeforeDump,
          Misbehaviour::WrongSizeField, Misbehaviour::Silent, Misbehaviour::CloseMidDump,
          Misbehaviour::TwoDumps, Misbehaviour::ShortThenGarbage}) {
        const auto parsed = parseMisbehaviour(misbehaviourName(mode));
        ASSERT_TRUE(parsed.has_value()) << misbehaviourName(mode);
        EXPECT_EQ(parsed->mode, mode) << misbehaviourName(mode);
    }
}

}  // namespace
}  // namespace tessivane::sim
