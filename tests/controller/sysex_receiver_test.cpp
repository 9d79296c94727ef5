// The MIDI input handler: short messages by channel, System Exclusive pieces
// collected into dumps, and what the controller does with both.
#include "controller/sysex_receiver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

using Pieces = std::vector<Bytes>;

// Keeps copies of what the receiver hands over, so a test can compare them after later pieces have
// come in. With throwOnMessage set, a short message throws before it is stored and leaves no trace
// in messages.
class RecordingTarget : public MidiInputTarget {
  public:
    void midiMessageReceived(const ShortMidiMessage& message) override {
        if (throwOnMessage) {
            throw std::runtime_error("broken");
        }
        messages.push_back(Bytes(message.bytes.begin(), message.bytes.end()));
    }
    // The callback gets a bare pointer without a length, so the copy relies on the payload being
    // that of a complete dump: kDumpLength less the start bytes.
    void decodeScreenDump(const std::uint8_t* payload) override {
        decoded.push_back(Bytes(payload, payload + kDumpLength - kDumpStartBytes));
    }
    bool throwOnMessage = false;
    std::vector<Bytes> messages;  // always three bytes, missing ones 0
    std::vector<Bytes> decoded;   // payloads from the header on
};

MonoBitmap lcdFilledWith(std::uint8_t byte) {
    return MonoBitmap{kLcdWidth, kLcdHeight, Bytes(kDumpBitmapBytes, byte)};
}

// What a target should see of a dump: the start bytes are cut off, the closing F7 stays in.
Bytes payloadOf(const Bytes& dump) {
    return Bytes(dump.begin() + kDumpStartBytes, dump.end());
}

// The last piece is whatever remains: a dump of 3872 bytes in 1024-byte pieces gives three full
// ones and one of 800. pieceSize must not be 0, or the loop never advances.
Pieces split(const Bytes& bytes, std::size_t pieceSize) {
    Pieces pieces;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        pieces.emplace_back(bytes.begin() + at,
                            bytes.begin() + std::min(at + pieceSize, bytes.size()));
    }
    return pieces;
}

// Works on its own copy, so the caller's list stays whole for other cases. The index must name an
// existing piece.
Pieces without(Pieces pieces, std::size_t index) {
    pieces.erase(pieces.begin() + index);
    return pieces;
}

// The first `length` bytes of `broken`, then all of `whole`.
Bytes joined(const Bytes& broken, std::size_t length, const Bytes& whole) {
    // The result holds a second start byte in the middle: 3072 bytes of one dump and 3872 of the
    // next make a single message of 6944 bytes. The length must not exceed the size of the broken
    // dump.
    Bytes bytes;
    bytes.reserve(length + whole.size());
    bytes.insert(bytes.end(), broken.begin(), broken.begin() + length);
    bytes.insert(bytes.end(), whole.begin(), whole.end());
    return bytes;
}

Pieces operator+(Pieces first, const Pieces& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The receiver under test with a recording target and a trace list. Tests change settings and the
// target between messages to see whether the receiver follows.
class SysexReceiverTest : public ::testing::Test {
  protected:
    // By the time this body runs all members are built, so the address of target is valid although
    // it is declared after the receiver.
    SysexReceiverTest() { receiver.setTarget(&target); }

    void feed(const Pieces& pieces) {
        for (const Bytes& piece : pieces) {
            receiver.receive(piece.data(), piece.size());
        }
    }

    // The two dumps differ in their fill byte, so a decoded payload shows which of them it came
    // from.
    const Bytes dumpA = buildScreenDump(lcdFilledWith(0xA5));
    const Bytes dumpB = buildScreenDump(lcdFilledWith(0x3C));
    EventLog log;
    RecordingMessageBox messageBox{log};
    AppSettings settings;
    std::vector<std::string> traces;
    SysexReceiver receiver{settings, messageBox,
                           [this](std::string_view line) { traces.emplace_back(line); }};
    RecordingTarget target;
};

// The pieces are fed in order; an empty expectedPayloads means that nothing may be decoded.
struct DumpCase {
    const char* name;
    Pieces pieces;
    std::vector<Bytes> expectedPayloads;
};

TEST_F(SysexReceiverTest, CollectsDumpsFromPiecesAndDecodesEachWholeOneOnce) {
    Bytes tooLong = dumpA;
    // The extra byte goes in before the F7, so the message still starts and ends correctly and its
    // length of 3873 is the one thing wrong with it. The unended dump below is the reverse: right
    // length, wrong last byte.
    tooLong.insert(tooLong.end() - 1, 0x00);
    Bytes unended = dumpA;
    unended.back() = 0x00;
    const Pieces piecesOfA = split(dumpA, 1024);
    const Pieces restOfA(piecesOfA.begin() + 1, piecesOfA.end());
    // A hundred bytes are too many for a short message, and 0x05 is neither a start nor an end, so
    // the receiver has to take these as the middle of a System Exclusive message.
    const Bytes continuation(100, 0x05);
    Bytes continuationEnd = continuation;
    continuationEnd.back() = kSysexEnd;

    const DumpCase cases[] = {
        {"whole, as JACK delivers it", {dumpA}, {payloadOf(dumpA)}},
        {"1024-byte pieces", piecesOfA, {payloadOf(dumpA)}},
        {"256-byte pieces", split(dumpA, 256), {payloadOf(dumpA)}},
        {"last piece lost, then the next dump",
         without(piecesOfA, 3) + split(dumpB, 1024),
         {payloadOf(dumpB)}},
        {"middle piece lost, then the next dump",
         without(piecesOfA, 1) + Pieces{dumpB},
         {payloadOf(dumpB)}},
        {"second start mid-dump restarts collection",
         Pieces{piecesOfA[0], piecesOfA[1]} + split(dumpB, 1024),
         {payloadOf(dumpB)}},
        {"pieces after a decoded dump do not decode it again",
         piecesOfA + Pieces{continuation, continuationEnd},
         {payloadOf(dumpA)}},
        {"pieces before any start are dropped",
         Pieces{continuation, continuationEnd} + restOfA,
         {}},
        {"a byte too many", split(tooLong, 1024), {}},
        {"a whole dump one byte too long", {tooLong}, {}},
        {"no F7 at the end", split(unended, 1024), {}},
        {"a broken dump joined to a whole one, as RtMidi joins them",
         {joined(dumpA, 3072, dumpB)},
         {payloadOf(dumpB)}},
        {"two dumps in a row", piecesOfA + split(dumpB, 256), {payloadOf(dumpA), payloadOf(dumpB)}},
    };
    for (const DumpCase& c : cases) {
        // A new receiver and target for each case, so that a half-collected dump cannot leak into
        // the next one. It is built without a trace callback, which is optional.
        SysexReceiver fresh(settings, messageBox);
        RecordingTarget caseTarget;
        fresh.setTarget(&caseTarget);
        for (const Bytes& piece : c.pieces) {
            fresh.receive(piece.data(), piece.size());
        }
        EXPECT_EQ(caseTarget.decoded.size(), c.expectedPayloads.size()) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of payload bytes;
        // the size check above tells how many dumps came through.
        EXPECT_TRUE(caseTarget.decoded == c.expectedPayloads) << c.name;
    }
    EXPECT_TRUE(messageBox.texts().empty());
}

// The first three pieces hold 3072 of the 3872 bytes; the decode must wait for the remaining 800,
// which end in F7.
TEST_F(SysexReceiverTest, DecodesWhenTheLastPieceArrivesNotBefore) {
    const Pieces pieces = split(dumpA, 1024);
    feed(Pieces(pieces.begin(), pieces.end() - 1));
    EXPECT_TRUE(target.decoded.empty());
    feed({pieces.back()});
    EXPECT_EQ(target.decoded.size(), 1u);
}

// A sender that never ends its message must not make the buffer grow.
TEST_F(SysexReceiverTest, EndlessSysexNeverGrowsTheBufferPastOneDump) {
    feed({split(dumpA, 1024)[0]});
    const Bytes filler(1000, 0x01);
    // After the opening 1024 bytes, two fillers bring the total to 3024 and the third would pass
    // 3872. The other rounds check that the limit holds for all 50,000 bytes.
    for (int i = 0; i < 50; ++i) {
        feed({filler});
        ASSERT_LE(receiver.collectedSize(), kDumpLength);
    }
    // The same limit for one oversized message: it has the start byte, the dump code and the F7 in
    // place, so length alone must rule it out.
    Bytes huge(100'000, 0x01);
    huge[0] = kSysexStart;
    huge[4] = kScreenDumpCode;
    huge.back() = kSysexEnd;
    feed({huge});
    EXPECT_LE(receiver.collectedSize(), kDumpLength);
    EXPECT_TRUE(target.decoded.empty());
    // Neither overlong message may leave the receiver stuck: the next whole dump is decoded as
    // usual.
    feed({dumpB});
    EXPECT_EQ(target.decoded, (std::vector<Bytes>{payloadOf(dumpB)}));
}

// These lengths are too long for a short message and too short for a dump. The length decides
// before the content does: even the six bytes properly framed by F0 and F7 are not collected.
TEST_F(SysexReceiverTest, FourToSevenBytesAreDroppedWithATraceLine) {
    const Bytes sixByteSysex{0xF0, 0x1C, 0x70, 0x00, 0x17, 0xF7};
    feed({{0x90, 1, 2, 3}, sixByteSysex, Bytes(7, 0x94)});
    EXPECT_EQ(traces, (std::vector<std::string>{"NOT EXPECTING 4 midi callback msg len\n",
                                                "NOT EXPECTING 6 midi callback msg len\n",
                                                "NOT EXPECTING 7 midi callback msg len\n"}));
    EXPECT_TRUE(target.messages.empty());
    EXPECT_TRUE(target.decoded.empty());
    EXPECT_EQ(receiver.collectedSize(), 0u);
}

// inChannel 0 lets all channels through, other values name one channel counted from 1. Status 0x94
// carries 4 in its low half, which is channel 5, so it passes at 5 and is stopped at 1.
struct ShortCase {
    Bytes bytes;
    std::uint16_t inChannel;
    bool passes;
};

TEST_F(SysexReceiverTest, ShortMessagesPassByTheInputChannel) {
    const ShortCase cases[] = {
        {{0x94, 60, 100}, 0, true}, {{0x94, 60, 100}, 5, true}, {{0x94, 60, 100}, 1, false},
        {{0xC4, 7}, 5, true},       {{0xC4, 7}, 6, false},      {{0xF8}, 9, true},
        {{0xF8}, 0, true},
    };
    for (const ShortCase& c : cases) {
        // Changed after the receiver was built: the setting has to be looked up for each message,
        // not remembered from construction.
        settings.midiInChannel = c.inChannel;
        target.messages.clear();
        feed({c.bytes});
        // Targets get three bytes whatever arrived: C4 07 is expected as C4 07 00, and F8 as F8 00
        // 00.
        Bytes padded = c.bytes;
        padded.resize(3, 0);
        const std::vector<Bytes> expected =
            c.passes ? std::vector<Bytes>{padded} : std::vector<Bytes>{};
        EXPECT_EQ(target.messages, expected) << hexOf(c.bytes) << " channel " << c.inChannel;
    }
}

// Input without a target is discarded, not held back for the next one. The later note has velocity
// 0 instead of 100, so it cannot be mistaken for the dropped one.
TEST_F(SysexReceiverTest, NothingReachesAMissingTarget) {
    receiver.setTarget(nullptr);
    feed({{0x94, 60, 100}, dumpA});
    receiver.setTarget(&target);
    feed({{0x94, 60, 0}});
    EXPECT_TRUE(target.decoded.empty());
    EXPECT_EQ(target.messages, (std::vector<Bytes>{{0x94, 60, 0}}));
}

// The exception must stop inside receive(), since it would otherwise reach the caller, and its
// text ends up in the message box. The dump that follows shows that the receiver still works.
TEST_F(SysexReceiverTest, AnErrorInTheHandlerIsShownAndTheNextMessageStillHandled) {
    target.throwOnMessage = true;
    feed({{0x94, 60, 100}});
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{std::string(kUnexpectedMidiDataError) +
                                                            "\nthe MIDI input: broken"}));
    EXPECT_EQ(messageBox.captions(), (std::vector<std::string>{kAppCaption}));
    target.throwOnMessage = false;
    feed({dumpA});
    EXPECT_EQ(target.decoded.size(), 1u);
}

// The controller as the receiver's target.
class MidiIntoController : public ControllerFixture {
  protected:
    // Stores each message at the size it was sent with, so a two-byte message padded to three
    // would show up.
    class RecordingMidiOut : public MidiMessageOut {
      public:
        void sendMessage(const std::uint8_t* bytes, std::size_t size) override {
            sent.emplace_back(bytes, bytes + size);
        }
        std::vector<Bytes> sent;
    };

    RecordingMidiOut thru;
};

// outChannel 0 keeps the channel of the message; other values replace the low half of the status
// with the channel less one. So 0x94 leaves as 0x92 for channel 3 and as 0x9F for channel 16.
struct ThruCase {
    std::uint16_t inChannel;
    std::uint16_t outChannel;
    std::vector<Bytes> expected;
};

TEST_F(MidiIntoController, NoteOnOnChannelFivePassesAndLeavesOnTheOutputChannel) {
    midiOut = &thru;
    auto controller = makeController(LinkMode::Sysex);
    SysexReceiver receiver(settings, messageBox);
    receiver.setTarget(controller.get());
    const Bytes noteOn{0x94, 60, 100};
    const ThruCase cases[] = {
        {0, 0, {{0x94, 60, 100}}}, {5, 0, {{0x94, 60, 100}}}, {1, 0, {}},
        {0, 5, {{0x94, 60, 100}}}, {0, 3, {{0x92, 60, 100}}}, {5, 16, {{0x9F, 60, 100}}},
    };
    for (const ThruCase& c : cases) {
        settings.midiInChannel = c.inChannel;
        settings.midiOutChannel = c.outChannel;
        thru.sent.clear();
        receiver.receive(noteOn.data(), noteOn.size());
        EXPECT_EQ(thru.sent, c.expected) << "in " << c.inChannel << " out " << c.outChannel;
    }
    // A two-byte message leaves as two bytes; system messages keep their status.
    settings.midiInChannel = 0;
    // Program change C4 becomes C1 for channel 2. The low half of F8 is part of the message type
    // and not a channel, so it must not be rewritten.
    settings.midiOutChannel = 2;
    thru.sent.clear();
    const Bytes programChange{0xC4, 7};
    const Bytes clock{0xF8};
    receiver.receive(programChange.data(), programChange.size());
    receiver.receive(clock.data(), clock.size());
    EXPECT_EQ(thru.sent, (std::vector<Bytes>{{0xC1, 7}, {0xF8}}));
}

// The note passes the input filter and reaches the controller, which must neither send it by
// another route nor complain.
TEST_F(MidiIntoController, WithoutAnOutputNothingIsSentAnywhere) {
    auto controller = makeController(LinkMode::Sysex);
    SysexReceiver receiver(settings, messageBox);
    receiver.setTarget(controller.get());
    const Bytes noteOn{0x94, 60, 100};
    receiver.receive(noteOn.data(), noteOn.size());
    EXPECT_TRUE(log.events().empty());
}

// The switch does not hold back a dump that arrives anyway: it is still decoded and installed on
// the display.
TEST_F(MidiIntoController, DumpIsDecodedWithTheScreenUpdateSwitchOff) {
    auto controller = makeController(LinkMode::Sysex);
    panel.checkbox->set(false);
    SysexReceiver receiver(settings, messageBox);
    receiver.setTarget(controller.get());
    const Bytes dump = buildScreenDump(lcdFilledWith(0xF0));
    for (const Bytes& piece : split(dump, 1024)) {
        receiver.receive(piece.data(), piece.size());
    }
    // Fatal on failure, because front() on an empty list below would be undefined.
    ASSERT_EQ(panel.display->installCount(), 1u);
    const ScreenImage image = panel.display->installs().front();
    EXPECT_EQ(image.width, static_cast<int>(kLcdWidth));
    // Also fixes the bit order: the highest bit is the leftmost pixel, and a set bit is white.
    EXPECT_EQ(image.bitmap.at(0, 0), kOpaqueWhite);  // 0xF0: four white, four black
    EXPECT_EQ(image.bitmap.at(4, 0), kOpaqueBlack);
    EXPECT_TRUE(messageBox.texts().empty());
}

}  // namespace
}  // namespace tessivane::testing
