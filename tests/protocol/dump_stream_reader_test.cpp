/*
 * Feeds byte streams to a DumpStreamReader in chosen read sizes and checks which transfers come
 * out, at which read, and how many bytes stay held. The helpers build dumps, damaged dumps and
 * garbage, join them into a stream and cut it into reads; each StreamTransfer that comes back is
 * flattened into a Seen, so whole results compare in one step. A reader keeps undecided bytes from
 * one read to the next, so the order of calls matters and the table tests build a fresh reader for
 * each case. The long streams go through StreamCheck, which also accounts for the bytes that have
 * left the reader.
 */
#include "protocol/dump_stream_reader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "protocol/traffic_meaning.h"
#include "tests/protocol/dump_bytes.h"

namespace tessivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

constexpr std::size_t kLimit = DumpStreamReader::kHeldLimit;

Bytes dump(std::uint8_t nibble) {
    return testing::filledDump(nibble);
}

// The payload starts after the start bytes and runs to the end, so the closing F7 is part of it.
// The dump must hold at least kDumpStartBytes bytes.
Bytes payloadOf(const Bytes& dump) {
    return Bytes(dump.begin() + kDumpStartBytes, dump.end());
}

// Works on its own copy, so the caller's dump stays whole. The bytes must not be empty, since
// back() needs an element.
Bytes withLastByte(Bytes bytes, std::uint8_t last) {
    bytes.back() = last;
    return bytes;
}

// Keeps the first `size` bytes, which must not exceed the length of `bytes`.
Bytes cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// 0x42 is neither F0, 17 nor F7, so filler can neither begin a dump nor end one, whatever it is
// joined to.
Bytes filler(std::size_t size) {
    return Bytes(size, 0x42);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Splits a stream into reads of `size` bytes, the last one shorter when the length doesn't divide
// evenly: 3905 bytes in reads of 1000 give three full reads and one of 905. A size of zero would
// never advance the loop.
std::vector<Bytes> chunked(const Bytes& bytes, std::size_t size) {
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        const std::size_t end = std::min(bytes.size(), at + size);
        chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

// A transfer as the tests compare it.
struct Seen {
    TransferEnd end;
    std::size_t size;
    Bytes payload;

    // Member-wise equality lets EXPECT_EQ compare whole vectors of transfers, so a missing, extra
    // or misplaced one fails too.
    bool operator==(const Seen&) const = default;
};

// GoogleTest uses this to print a Seen when a comparison fails; it gives the payload's length and
// first byte rather than thousands of bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    // Indexed by the enum's numeric value, so the names must stay in the order of TransferEnd's
    // values.
    static const char* const kEnds[] = {"Dump", "LetGo", "LineQuiet"};
    out << kEnds[static_cast<int>(seen.end)] << " of " << seen.size << " bytes";
    // front() needs a byte to read, and a transfer that ended without a dump has an empty payload.
    // The cast to int prints a number instead of a character, and std::dec undoes the sticky
    // std::hex for whatever is printed next.
    if (!seen.payload.empty()) {
        out << ", payload of " << seen.payload.size() << " bytes from 0x" << std::hex
            << static_cast<int>(seen.payload.front()) << std::dec;
    }
    return out;
}

// Copies the payload into a vector of its own, so the result stays usable after the transfer is
// gone.
Seen seenOf(const StreamTransfer& transfer) {
    const auto payload = transfer.dumpPayload();
    return Seen{transfer.end, transfer.bytes.size(), Bytes(payload.begin(), payload.end())};
}

// Passes the reads in order to one reader, so a dump may span several of them. The flat result
// doesn't tell which read produced a transfer; a test that cares passes one read at a time.
std::vector<Seen> receiveAll(DumpStreamReader& reader, const std::vector<Bytes>& reads) {
    std::vector<Seen> seen;
    for (const Bytes& read : reads) {
        for (const StreamTransfer& transfer : reader.receive(read)) {
            seen.push_back(seenOf(transfer));
        }
    }
    return seen;
}

// Each row lists the reads, the transfers expected from them and the bytes still held afterwards.
// Bytes that turn out not to be a dump are not reported by themselves: they count towards the size
// of the next dump's transfer, while the payload holds that dump alone. A dump with a wrong last
// byte and a whole one after it thus make a single transfer of 2 * 3872 = 7744 bytes.
TEST(DumpStreamReader, EachWholeDumpEndsATransferAtOnce) {
    const Bytes one = dump(0x01);
    const Bytes two = dump(0x02);
    // The fresh dump has F7 exactly where the cut one would have ended.
    Bytes freshWithF7 = two;
    // After 1000 bytes of the cut dump, index 3872 - 1 - 1000 = 2871 lands on stream offset 3871,
    // the last byte of a dump begun at offset 0. A reader that looked only at length and F7 would
    // report the wrong dump here.
    freshWithF7[kDumpLength - 1 - 1000] = kSysexEnd;
    // Only the first byte and the fifth match a real start; the three between differ, yet the
    // pattern still counts as a start to isDumpStart.
    const Bytes fakeStart{kSysexStart, 0x01, 0x02, 0x03, kScreenDumpCode};
    const struct {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<Seen> transfers;
        std::size_t held;
    } cases[] = {
        {"a clean dump", {one}, {{TransferEnd::Dump, kDumpLength, payloadOf(one)}}, 0},
        {"garbage before a dump goes with it",
         {join({filler(100), one})},
         {{TransferEnd::Dump, 100 + kDumpLength, payloadOf(one)}},
         0},
        {"two dumps back to back in one read",
         {join({one, two})},
         {{TransferEnd::Dump, kDumpLength, payloadOf(one)},
          {TransferEnd::Dump, kDumpLength, payloadOf(two)}},
         0},
        {"a dump with the wrong last byte, then a whole one",
         {join({withLastByte(one, 0x05), two})},
         {{TransferEnd::Dump, 2 * kDumpLength, payloadOf(two)}},
         0},
        {"a dump cut short by a fresh one",
         {join({cut(one, 2000), two})},
         {{TransferEnd::Dump, 2000 + kDumpLength, payloadOf(two)}},
         0},
        {"a fresh start inside a dump's bytes rules it out even with F7 at its end",
         {join({cut(one, 1000), freshWithF7})},
         {{TransferEnd::Dump, 1000 + kDumpLength, payloadOf(freshWithF7)}},
         0},
        {"a dump starting in the last bytes of a cut one's length",
         {join({cut(one, kDumpLength - 3), two})},
         {{TransferEnd::Dump, 2 * kDumpLength - 3, payloadOf(two)}},
         0},
        {"a fake start in the garbage before a dump",
         {join({fakeStart, filler(50), one})},
         {{TransferEnd::Dump, fakeStart.size() + 50 + kDumpLength, payloadOf(one)}},
         0},
        {"the bytes after a dump are held for the next",
         {join({one, cut(two, 10)})},
         {{TransferEnd::Dump, kDumpLength, payloadOf(one)}},
         10},
        {"a dump one byte short waits", {cut(one, kDumpLength - 1)}, {}, kDumpLength - 1},
        {"a dump with the wrong last byte is held as garbage",
         {withLastByte(one, 0x05)},
         {},
         kDumpLength},
        {"an empty read", {Bytes{}}, {}, 0},
    };
    for (const auto& c : cases) {
        DumpStreamReader reader;
        EXPECT_EQ(receiveAll(reader, c.reads), c.transfers) << c.name;
        EXPECT_EQ(reader.heldBytes(), c.held) << c.name;
    }
}

// Repeats one stream at several read sizes, because the result must not depend on where the reads
// are cut. The largest size, one byte below a dump's length, still can't carry a dump in a single
// read.
TEST(DumpStreamReader, ADumpInPiecesIsReportedAtTheReadThatCompletesIt) {
    const Bytes one = dump(0x01);
    const std::size_t garbage = 30;
    const Bytes stream = join({filler(garbage), one, filler(3)});
    // Offset of the dump's F7: 30 + 3872 - 1 = 3901. Integer division by the read size gives the
    // read that carries it, so with reads of 1000 the dump must appear at read 3, and with reads
    // of 7 at read 557.
    const std::size_t lastDumpByte = garbage + kDumpLength - 1;
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1000}, kDumpLength - 1}) {
        DumpStreamReader reader;
        const std::vector<Bytes> reads = chunked(stream, size);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const std::vector<Seen> seen = receiveAll(reader, {reads[i]});
            if (i == lastDumpByte / size) {
                EXPECT_EQ(
                    seen,
                    (std::vector<Seen>{{TransferEnd::Dump, garbage + kDumpLength, payloadOf(one)}}))
                    << "reads of " << size << ", read " << i;
            } else {
                EXPECT_EQ(seen, std::vector<Seen>{}) << "reads of " << size << ", read " << i;
            }
        }
        // The three filler bytes behind the dump stay held, whether they came in the read that
        // completed it or in later ones.
        EXPECT_EQ(reader.heldBytes(), 3u) << "reads of " << size;
    }
}

TEST(DumpStreamReader, TheLogSeesTheGarbageWithTheDumpItPreceded) {
    DumpStreamReader reader;
    const std::vector<StreamTransfer> transfers = reader.receive(join({filler(100), dump(0x01)}));
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(describeReceived(transfers[0].bytes, TransferLink::Serial),
              (Lines{"garbage of 100 bytes", "dump of 3872 bytes"}));
}

// Whole dumps leave through receive(), so lineQuiet() ends only what is still held after them. The
// same filler byte is a short reply at 35 bytes and not at 100, and a dump sent before it doesn't
// change that.
TEST(DumpStreamReader, AQuietLineEndsTheTransferHeld) {
    const Bytes one = dump(0x01);
    struct Quiet {
        std::size_t size;
        bool shortReply;
    };
    const struct {
        const char* name;
        Bytes received;
        std::size_t dumpsBefore;
        std::optional<Quiet> quiet;
    } cases[] = {
        {"a short reply", filler(35), 0, Quiet{35, true}},
        {"garbage", filler(100), 0, Quiet{100, false}},
        {"a dump cut short", cut(one, 2000), 0, Quiet{2000, false}},
        {"a dump with the wrong last byte", withLastByte(one, 0x05), 0, Quiet{kDumpLength, false}},
        {"a short reply's length after a dump", join({one, filler(35)}), 1, Quiet{35, true}},
        {"nothing after a dump", one, 1, std::nullopt},
        {"nothing at all", {}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        DumpStreamReader reader;
        EXPECT_EQ(reader.receive(c.received).size(), c.dumpsBefore) << c.name;
        const std::optional<StreamTransfer> quiet = reader.lineQuiet();
        // Has to be an ASSERT: the block below dereferences c.quiet, which is only valid when both
        // sides agree that there is a transfer.
        ASSERT_EQ(quiet.has_value(), c.quiet.has_value()) << c.name;
        if (quiet) {
            EXPECT_EQ(quiet->end, TransferEnd::LineQuiet) << c.name;
            EXPECT_EQ(quiet->bytes.size(), c.quiet->size) << c.name;
            EXPECT_EQ(quiet->isShortReply(), c.quiet->shortReply) << c.name;
            EXPECT_TRUE(quiet->dumpPayload().empty()) << c.name;
        }
        // Ending the transfer empties the reader, so progress returns to 0 and a second quiet
        // period has nothing to report.
        EXPECT_EQ(reader.heldBytes(), 0u) << c.name;
        EXPECT_EQ(reader.dumpPercent(), 0) << c.name;
        EXPECT_FALSE(reader.lineQuiet().has_value()) << c.name;
    }
}

// The steps share one reader and build on each other, so none can be moved or dropped without
// changing those after it. Percentages round down, as 1000 of 3872 bytes give 25, but a recognised
// start shows at least 1, although 5 bytes are far below one percent. Bytes that reach or pass a
// dump's length without completing one stay at 99, and 0 returns once the dump has gone out.
TEST(DumpStreamReader, ProgressCountsFromTheFirstStartOfTheTransfer) {
    const Bytes one = dump(0x01);
    const Bytes two = dump(0x02);
    // The half-open range [from, to) of the first dump, so consecutive steps continue it without a
    // gap or an overlap.
    const auto part = [&](std::size_t from, std::size_t to) {
        return Bytes(one.begin() + static_cast<std::ptrdiff_t>(from),
                     one.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const struct {
        const char* name;
        Bytes read;
        int percent;
    } steps[] = {
        {"garbage alone", filler(500), 0},
        {"a start without its code byte yet", part(0, 4), 0},
        {"a start", part(4, 5), 1},
        {"a quarter, not counting the garbage before", part(5, 1000), 25},
        {"half", part(1000, kDumpLength / 2), 50},
        {"one byte short", part(kDumpLength / 2, kDumpLength - 1), 99},
        {"the dump went out whole", part(kDumpLength - 1, kDumpLength), 0},
        {"half of the next, after the one before in the same read",
         join({one, cut(two, kDumpLength / 2)}), 50},
        {"its wrong last byte", join({Bytes(two.begin() + kDumpLength / 2, two.end() - 1), {0x05}}),
         99},
        {"more after a broken dump stays below whole", filler(1000), 99},
        // With the broken dump and 1000 bytes held, the held bytes fill 1000
        // bytes into this dump, and what came before it is let go.
        {"half of a dump begun as the held bytes filled",
         join({filler(kLimit - (kDumpLength + 1000) - 1000), part(0, kDumpLength / 2)}), 50},
    };
    DumpStreamReader reader;
    for (const auto& step : steps) {
        reader.receive(step.read);
        EXPECT_EQ(reader.dumpPercent(), step.percent) << step.name;
    }
    reader.lineQuiet();
    EXPECT_EQ(reader.dumpPercent(), 0);
}

// What a line streaming without a pause leaves: the held bytes stay within
// the limit, every byte reaches the log in transfers no longer than it, and
// what is let go holds no dump.
struct StreamCheck {
    // After each read, fed must equal logged plus the bytes the reader still holds. A byte lost or
    // reported twice breaks that sum at the read where it happens.
    std::size_t fed = 0;
    std::size_t logged = 0;
    std::size_t letGo = 0;
    std::vector<Seen> dumps;

    void receive(DumpStreamReader& reader, const Bytes& read) {
        fed += read.size();
        for (const StreamTransfer& transfer : reader.receive(read)) {
            logged += transfer.bytes.size();
            EXPECT_LE(transfer.bytes.size(), kLimit);
            if (transfer.end == TransferEnd::LetGo) {
                ++letGo;
                // The MIDI reading insists on F7 as the reader does; the serial
                // one would call a start with a dump's length after it a dump.
                EXPECT_EQ(describeReceived(transfer.bytes, TransferLink::Sysex),
                          Lines{"garbage of " + std::to_string(transfer.bytes.size()) + " bytes"});
            } else {
                dumps.push_back(seenOf(transfer));
            }
        }
        EXPECT_LE(reader.heldBytes(), kLimit);
        EXPECT_EQ(logged + reader.heldBytes(), fed);
    }
};

// Places a real dump at chosen distances from the limit. Even the shortest garbage overflows it,
// since kLimit - 3000 + 3872 is kLimit + 872, so each combination must let bytes go and still
// deliver the dump intact. The size of the dump's transfer isn't checked, because it depends on
// how much garbage was let go before.
TEST(DumpStreamReader, ADumpAfterLongGarbageIsStillFound) {
    const Bytes one = dump(0x01);
    const Bytes fakeStart{kSysexStart, kEventideId, kProductByte, 0x00, kScreenDumpCode};
    // Fake starts every 1000 bytes keep a candidate open whenever bytes are let go.
    const auto withFakeStarts = [&](std::size_t size) {
        Bytes bytes = filler(size);
        // The bound keeps all five start bytes inside the garbage, so copying never runs past its
        // end.
        for (std::size_t at = 0; at + fakeStart.size() <= size; at += 1000) {
            std::copy(fakeStart.begin(), fakeStart.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return bytes;
    };
    // The start lands in, at and just before the last undecided bytes when the held bytes fill.
    const std::size_t garbageSizes[] = {kLimit - 1,    kLimit - 4, kLimit - 5,
                                        kLimit - 3000, kLimit + 7, 3 * kLimit};
    const std::size_t readSizes[] = {1, 13, 5000};
    for (const bool fakes : {false, true}) {
        for (const std::size_t garbage : garbageSizes) {
            for (const std::size_t readSize : readSizes) {
                // The leading :: is needed: inside tessivane, plain `testing` finds the project's
                // own namespace, not GoogleTest's.
                SCOPED_TRACE(::testing::Message()
                             << "garbage of " << garbage << " bytes"
                             << (fakes ? " with fake starts" : "") << ", reads of " << readSize);
                DumpStreamReader reader;
                StreamCheck check;
                const Bytes garbageBytes = fakes ? withFakeStarts(garbage) : filler(garbage);
                for (const Bytes& read : chunked(join({garbageBytes, one}), readSize)) {
                    check.receive(reader, read);
                }
                // Exactly one dump, so no fake start was taken for one. It is an ASSERT because
                // dumps[0] is read next.
                ASSERT_EQ(check.dumps.size(), 1u);
                EXPECT_EQ(check.dumps[0].end, TransferEnd::Dump);
                EXPECT_EQ(check.dumps[0].payload, payloadOf(one));
                EXPECT_EQ(reader.heldBytes(), 0u);
                EXPECT_GT(check.letGo, 0u);
            }
        }
    }
}

// Random bytes rarely form a start, so whole starts, lone F0 and lone F7 are mixed in, each about
// once in a thousand draws. The fixed seed makes a failure repeatable with the same standard
// library; another library's distributions may draw different bytes.
TEST(DumpStreamReader, AMinuteOfNoiseWithoutAPauseStaysBounded) {
    constexpr std::size_t kBytesPerSecond = 11520;
    constexpr std::size_t kNoiseBytes = 60 * kBytesPerSecond;
    std::mt19937 random(20240611);
    // Draws int and casts later, since the standard doesn't allow uniform_int_distribution over
    // byte-sized types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> oneIn(0, 999);
    std::uniform_int_distribution<std::size_t> readSize(1, 600);
    Bytes noise;
    noise.reserve(kNoiseBytes);
    // A start adds five bytes at once, so the noise may end up to four bytes over kNoiseBytes.
    while (noise.size() < kNoiseBytes) {
        switch (oneIn(random)) {
            case 0:  // a start that may or may not end in F7 a dump's length on
                noise.insert(noise.end(),
                             {kSysexStart, kEventideId, kProductByte, 0x00, kScreenDumpCode});
                break;
            case 1:
                noise.push_back(kSysexStart);
                break;
            case 2:
                noise.push_back(kSysexEnd);
                break;
            default:
                noise.push_back(static_cast<std::uint8_t>(byte(random)));
        }
    }
    DumpStreamReader reader;
    StreamCheck check;
    for (std::size_t at = 0; at < noise.size();) {
        // At least one byte is drawn each time, so the loop always advances; the minimum trims the
        // final read to the end of the noise.
        const std::size_t end = std::min(noise.size(), at + readSize(random));
        check.receive(reader, Bytes(noise.begin() + static_cast<std::ptrdiff_t>(at),
                                    noise.begin() + static_cast<std::ptrdiff_t>(end)));
        at = end;
    }
    EXPECT_GT(check.letGo, 0u);
    const Bytes one = dump(0x01);
    // A clean dump after the noise must still come through, whatever candidates the noise left
    // open. Only the last dump is compared, because the noise may by chance have formed dumps of
    // its own.
    check.receive(reader, one);
    ASSERT_FALSE(check.dumps.empty());
    EXPECT_EQ(check.dumps.back().payload, payloadOf(one));
    EXPECT_EQ(reader.heldBytes(), 0u);
}

}  // namespace
}  // namespace tessivane
