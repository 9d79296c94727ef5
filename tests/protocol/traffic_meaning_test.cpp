/*
 * Checks the text that describes MIDI traffic: describeSent gives one phrase for an outgoing
 * message, and describeReceived gives a list of lines for an incoming transfer, in the order of
 * its bytes. A received transfer is cut at its complete dumps, and the bytes around them are
 * called garbage. The link matters for a transfer of 34 to 36 bytes, which is a short reply over
 * serial but garbage over SysEx. The helpers build good messages, and the tests then damage, cut
 * or join copies of them.
 */
#include "protocol/traffic_meaning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tests/protocol/dump_bytes.h"

namespace tessivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// A set bit in `word` is a key that is up, so 0xFFFFFFFF is no key at all and 0x7FFFFFFF clears
// bit 31 alone, which is key One.
Bytes keyMessage(std::uint32_t word) {
    const KeyMessage message = buildKeyMessage(word);
    return Bytes(message.begin(), message.end());
}

Bytes dump(std::uint8_t fill = 0x05) {
    return testing::filledDump(fill);
}

// The parts lie end to end with nothing between them, so a part begins at the summed length of
// those before it.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The first `size` bytes of a dump: one cut short.
Bytes dumpCutTo(std::size_t size) {
    // Both iterators must come from this one copy, as two calls of dump() would give two separate
    // vectors. `size` may not exceed kDumpLength.
    const Bytes whole = dump();
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
}

// No byte is F0, so filler never starts a dump and its length alone decides how it is described.
Bytes filler(std::size_t size) {
    return Bytes(size, 0x42);
}

TEST(TrafficMeaning, SentMessagesAreNamed) {
    Bytes withDeviceByte = keyMessage(0xF7FFFFFF);
    withDeviceByte[3] = 0x10;
    Bytes nibbleOutOfRange = keyMessage(0xF7FFFFFF);
    // 0x17 is still a valid SysEx data byte, being below 0x80, but it is too large for a nibble.
    // The message is then described by its length instead of as a key.
    nibbleOutOfRange[6] = 0x17;
    Bytes unterminated = keyMessage(0xF7FFFFFF);
    unterminated.back() = 0x00;
    const Bytes request(kScreenRequest.begin(), kScreenRequest.end());
    const struct {
        const char* name;
        Bytes message;
        std::string meaning;
    } cases[] = {
        {"one-bit key", keyMessage(0x7FFFFFFF), "key One"},
        {"two-bit key", keyMessage(0xFFF7FFFE), "key ParameterHold"},
        {"key by its bit alone", keyMessage(keyStateWordFor(4, 0)), "key Enter"},
        // Two keys at once, as no single key of the table clears.
        {"word of no table key", keyMessage(0x7FFFFFEF), "keys 0x7FFFFFEF"},
        {"all keys up", keyMessage(0xFFFFFFFF), "keys 0xFFFFFFFF"},
        {"device byte is not judged", withDeviceByte, "key Program"},
        {"screen request", request, "screen request"},
        {"nibble above 0F", nibbleOutOfRange, "14 bytes"},
        {"key message without F7", unterminated, "14 bytes"},
        {"key message cut short", Bytes(request.begin(), request.end() - 1), "5 bytes"},
        {"nothing", {}, "0 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeSent(c.message), c.meaning) << c.name;
    }
}

TEST(TrafficMeaning, SerialTransfersSplitIntoDumpsAndGarbage) {
    Bytes noEnd = dump();
    noEnd.back() = 0x00;  // the serial worker decodes no dump without its F7 either
    // Has a dump's start but not its length. Joined before a whole dump, the 3872 bytes counted
    // from the first start would run over the second start at 1000, so the first is given up and
    // bytes 0 to 999 are garbage.
    const Bytes cutShort = dumpCutTo(1000);
    const struct {
        const char* name;
        Bytes transfer;
        Lines meaning;
    } cases[] = {
        {"nothing", {}, {}},
        {"one dump", dump(), {"dump of 3872 bytes"}},
        {"dump without its F7", noEnd, {"garbage of 3872 bytes"}},
        {"garbage before a dump",
         join({filler(10), dump()}),
         {"garbage of 10 bytes", "dump of 3872 bytes"}},
        {"garbage after a dump",
         join({dump(), filler(3)}),
         {"dump of 3872 bytes", "garbage of 3 bytes"}},
        {"two dumps", join({dump(), dump(0x0A)}), {"dump of 3872 bytes", "dump of 3872 bytes"}},
        // The worker begins afresh at the later start.
        {"a dump cut short by a whole one",
         join({cutShort, dump()}),
         {"garbage of 1000 bytes", "dump of 3872 bytes"}},
        {"a dump's start without the rest", cutShort, {"garbage of 1000 bytes"}},
        {"one byte short of a dump", dumpCutTo(kDumpLength - 1), {"garbage of 3871 bytes"}},
        {"short reply, shortest", filler(34), {"short reply of 34 bytes"}},
        {"short reply", filler(35), {"short reply of 35 bytes"}},
        {"short reply, longest", filler(36), {"short reply of 36 bytes"}},
        {"below a short reply", filler(33), {"garbage of 33 bytes"}},
        {"above a short reply", filler(37), {"garbage of 37 bytes"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeReceived(c.transfer, TransferLink::Serial), c.meaning) << c.name;
    }
}

TEST(TrafficMeaning, SysexTransfersKnowNoShortReply) {
    Bytes noEnd = dump();
    // Over SysEx too the closing F7 is required; the right start and length are not enough.
    noEnd.back() = 0x00;
    const struct {
        const char* name;
        Bytes transfer;
        Lines meaning;
    } cases[] = {
        {"one dump", dump(), {"dump of 3872 bytes"}},
        {"dump without its F7", noEnd, {"garbage of 3872 bytes"}},
        {"a reply the length of a short one", filler(35), {"garbage of 35 bytes"}},
        {"a dump cut short by a whole one",
         join({dumpCutTo(20), dump()}),
         {"garbage of 20 bytes", "dump of 3872 bytes"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeReceived(c.transfer, TransferLink::Sysex), c.meaning) << c.name;
    }
}

// Starts packed closer than a dump apart must not cost a scan of a dump's
// length each: a transfer of nothing but starts is read in one pass and is
// all garbage.
TEST(TrafficMeaning, PackedStartsAreGarbage) {
    Bytes starts;
    for (int i = 0; i < 20000; ++i) {
        starts.insert(starts.end(), {kSysexStart, 0, 0, 0, kScreenDumpCode});
    }
    // The next start comes 5 bytes after each one and there is no F7 anywhere, so 20000 starts
    // give a single line of garbage instead of a line each.
    EXPECT_EQ(describeReceived(starts, TransferLink::Serial), Lines{"garbage of 100000 bytes"});
}

}  // namespace
}  // namespace tessivane
