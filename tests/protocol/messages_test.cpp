/*
 * Pins down the bytes of the messages sent to the unit and the rules for finding a dump in
 * received bytes. Key messages are checked in two steps, from a bit or word to the key state word
 * and from that word to its 14 bytes. The dump tests then go from recognising a start, to choosing
 * between several, to deciding whether the last one is a whole dump.
 */
#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/key_table.h"

namespace tessivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const KeyMessage& message) {
    return Bytes(message.begin(), message.end());
}

struct KeyMessageCase {
    std::uint32_t word;
    Bytes expected;
};

TEST(KeyMessage, MatchesTheUnitsExamples) {
    const KeyMessageCase cases[] = {
        {0x7FFFFFFF,
         {0xF0, 0x1C, 0x70, 0x00, 0x01, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xF7}},
        {0xFFFFFFEF,
         {0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0E, 0x0F, 0xF7}},
        {0xFFF7FFFE,
         {0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0F, 0x0F, 0x07, 0x0F, 0x0F, 0x0F, 0x0E, 0xF7}},
        {0xFDFFFDFF,
         {0xF0, 0x1C, 0x70, 0x00, 0x01, 0x0F, 0x0D, 0x0F, 0x0F, 0x0F, 0x0D, 0x0F, 0x0F, 0xF7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(buildKeyMessage(c.word)), c.expected) << std::hex << c.word;
    }
}

// The word travels as eight nibbles, highest first, from byte 5 on, and a pressed key is a cleared
// bit. Bit 4 lies in nibble 6, so byte 11 becomes 0E and the other seven stay 0F.
TEST(KeyMessage, SingleBitLeavesEveryOtherNibbleF) {
    for (int bit = 0; bit < 32; ++bit) {
        const KeyMessage message = buildKeyMessage(keyStateWordFor(bit, 0));
        for (int nibble = 0; nibble < 8; ++nibble) {
            const int nibbleBits = 28 - 4 * nibble;
            const bool holdsBit = bit >= nibbleBits && bit < nibbleBits + 4;
            const std::uint8_t expected =
                holdsBit ? static_cast<std::uint8_t>(0xF & ~(1u << (bit - nibbleBits))) : 0x0F;
            EXPECT_EQ(message[5 + nibble], expected) << "bit " << bit << " nibble " << nibble;
        }
        EXPECT_LT(message[5], 0x80);
    }
}

// A word of 0 means "build it from the bit"; any other word wins over the bit. Bit 36 wraps to 4
// and gives the same word as bit 4.
TEST(KeyMessage, WordZeroStandsForTheSingleKeyAndOthersPassUnchanged) {
    EXPECT_EQ(keyStateWordFor(4, 0), 0xFFFFFFEFu);
    EXPECT_EQ(keyStateWordFor(36, 0), 0xFFFFFFEFu);  // modulo 32
    EXPECT_EQ(keyStateWordFor(4, 0xFDFFFDFF), 0xFDFFFDFFu);
    // Every one-bit key of the table is produced by its bit alone.
    for (const KeyInfo& key : kKeyTable) {
        // Keys that clear several bits have a negative singleBit and can't be built from one bit.
        if (key.singleBit >= 0) {
            EXPECT_EQ(keyStateWordFor(key.singleBit, 0), key.word) << key.name;
        }
    }
}

TEST(ScreenRequest, IsSixConstantBytes) {
    EXPECT_EQ(Bytes(kScreenRequest.begin(), kScreenRequest.end()),
              (Bytes{0xF0, 0x1C, 0x70, 0x00, 0x18, 0xF7}));
}

TEST(DumpStart, NeedsF0AndSeventeenFourLaterInsideTheSequence) {
    // The F0 at index 6 would need its 17 at index 10, just past the ten bytes, so the search from
    // the end must skip it and settle on index 1.
    const Bytes bytes{0x00, 0xF0, 0x99, 0x99, 0x99, 0x17, 0xF0, 0x1C, 0x70, 0x00};
    EXPECT_FALSE(isDumpStart(bytes, 0));
    EXPECT_TRUE(isDumpStart(bytes, 1));   // bytes in between are not compared
    EXPECT_FALSE(isDumpStart(bytes, 6));  // byte i + 4 lies outside
    EXPECT_EQ(findFirstDumpStart(bytes), 1u);
    EXPECT_EQ(findLastDumpStart(bytes), 1u);

    const Bytes tailOnly{0x01, 0x02, 0xF0, 0xF0, 0xF0, 0xF0};
    EXPECT_EQ(findFirstDumpStart(tailOnly), std::nullopt);
    EXPECT_EQ(findLastDumpStart(Bytes{}), std::nullopt);
}

TEST(DumpStart, LastOneWinsWhenTwoAreFound) {
    Bytes bytes(20, 0x00);
    bytes[2] = 0xF0;
    bytes[6] = 0x17;
    bytes[12] = 0xF0;
    bytes[16] = 0x17;
    EXPECT_EQ(findFirstDumpStart(bytes), 2u);
    EXPECT_EQ(findLastDumpStart(bytes), 12u);
}

// A whole dump from the last start on: 3872 bytes ending in F7.
TEST(WholeDump, IsRecognisedFromTheLastStartOnly) {
    // Writes `last` after the start bytes, over the final fill byte. The length must be above 5,
    // or it would overwrite the start's code byte.
    const auto dumpAt = [](std::size_t offset, std::size_t length, std::uint8_t last) {
        Bytes bytes(offset + length, 0x01);
        bytes[offset] = 0xF0;
        bytes[offset + 4] = 0x17;
        bytes.back() = last;
        return bytes;
    };
    const struct {
        Bytes bytes;
        bool whole;
        const char* why;
    } cases[] = {
        {dumpAt(0, kDumpLength, kSysexEnd), true, "exactly one dump"},
        {dumpAt(100, kDumpLength, kSysexEnd), true, "garbage before it"},
        {dumpAt(0, kDumpLength - 1, kSysexEnd), false, "one byte short"},
        {dumpAt(0, kDumpLength, 0x00), false, "no F7 where the dump ends"},
        {Bytes(kDumpLength, 0x01), false, "no start at all"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsWholeDumpAtLastStart(c.bytes), c.whole) << c.why;
    }
    // A second dump begun after a whole one: not whole until it is.
    Bytes two = dumpAt(0, kDumpLength, kSysexEnd);
    // The last start now has only 100 bytes behind it, so the answer is false even though a
    // complete dump comes before it.
    const Bytes second = dumpAt(0, 100, 0x01);
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_FALSE(holdsWholeDumpAtLastStart(two));
}

}  // namespace
}  // namespace tessivane
