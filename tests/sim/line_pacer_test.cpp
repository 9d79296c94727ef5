/*
 * Checks that LinePacer spreads a reply over time as a serial line at 115200 baud would. FakeLine
 * supplies the clock, the sleep and the writer, so no test really waits and times can be compared
 * exactly. Its `now` is the shared state: the pacer's sleeps and the cost of each write both move
 * it on. The pacer sleeps until the line would have carried the bytes already sent, and does not
 * sleep when it is late.
 */
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivane::sim {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves only when the pacer sleeps or a write takes time.
class FakeLine {
  public:
    struct Write {
        std::chrono::nanoseconds at;  // since the start
        std::size_t length;
    };

    LinePacer pacer(std::size_t chunkBytes = 64) {
        // The callbacks hold `this`, so the FakeLine must outlive the pacer and must not be moved
        // meanwhile.
        return LinePacer(
            kUnitLineBytesPerSecond, chunkBytes, [this] { return now; },
            [this](std::chrono::nanoseconds duration) {
                sleeps.push_back(duration);
                now += duration;
            });
    }

    LinePacer::ChunkWriter writer(std::chrono::nanoseconds costPerWrite = 0ns) {
        return [this, costPerWrite](std::span<const std::uint8_t> chunk) {
            // The time is noted before the write's cost is added, so `at` is when the chunk began.
            writes.push_back({now - start, chunk.size()});
            now += costPerWrite;
            // `writes` already holds this chunk, so its size is at least 1 and a failOnWrite of 0
            // never matches.
            return writes.size() != failOnWrite;
        };
    }

    // Must be declared before `now`, which is initialised from it.
    const TimePoint start = TimePoint(10s);
    TimePoint now = start;
    std::vector<std::chrono::nanoseconds> sleeps;
    std::vector<Write> writes;
    std::size_t failOnWrite = 0;  // 1-based; 0 = never
};

const std::vector<std::uint8_t> kDump(3872, 0x0F);

TEST(LineTimeTest, ElevenBitTimesPerByteAt115200Baud) {
    EXPECT_EQ(lineTime(0, kUnitLineBytesPerSecond), 0ns);
    // 3872 * 11 / 115200 s = 369.722... ms
    EXPECT_NEAR(std::chrono::duration<double>(lineTime(3872, kUnitLineBytesPerSecond)).count(),
                3872.0 * 11.0 / 115200.0, 1e-9);
    EXPECT_NEAR(kUnitLineBytesPerSecond, 10472.7, 0.1);
}

TEST(LinePacerTest, EachChunkStartsWhenTheLineHasCarriedTheBytesBeforeIt) {
    FakeLine line;
    ASSERT_TRUE(line.pacer().send(kDump, line.writer()));
    ASSERT_EQ(line.writes.size(), 61u);  // 60 whole chunks of 64 and one of 32
    std::size_t offset = 0;
    for (const FakeLine::Write& write : line.writes) {
        // Each due time follows from the total offset, such as 64 * 11 / 115200 s = 6.11 ms for
        // the second chunk. Adding up rounded chunk times could drift and fail this exact
        // comparison.
        EXPECT_EQ(write.at, lineTime(offset, kUnitLineBytesPerSecond)) << "offset " << offset;
        offset += write.length;
    }
    EXPECT_EQ(offset, kDump.size());
    EXPECT_EQ(line.writes.back().length, 32u);
}

TEST(LinePacerTest, ReplyEndsWhenTheLineHasCarriedItsLastByte) {
    FakeLine line;
    line.pacer().send(kDump, line.writer());
    // This needs a sleep after the final write, since the last 32 bytes take their own time on the
    // line.
    EXPECT_EQ(line.now - line.start, lineTime(kDump.size(), kUnitLineBytesPerSecond));
}

TEST(LinePacerTest, AStallIsMadeUpSoTheAverageRateHolds) {
    FakeLine line;
    auto slowOnce = [&line, stalled = false](std::span<const std::uint8_t> chunk) mutable {
        line.writes.push_back({line.now - line.start, chunk.size()});
        if (!stalled && line.writes.size() == 3) {
            line.now += 50ms;  // the line stalls for about eight chunks' time
            stalled = true;
        }
        return true;
    };
    line.pacer().send(kDump, slowOnce);
    // The third chunk began at about 12.2 ms and the stall lasts until about 62.2 ms, well past
    // the 18.3 ms at which the fourth was due.
    EXPECT_EQ(line.writes[3].at, line.writes[2].at + 50ms);  // no sleep after the stall
    EXPECT_EQ(line.now - line.start, lineTime(kDump.size(), kUnitLineBytesPerSecond));
}

TEST(LinePacerTest, WriterSlowerThanTheLineIsNeverSlowedFurther) {
    FakeLine line;
    // 10 ms a write is more than the 6.11 ms a full chunk takes on the line, so each due time has
    // passed before the pacer could sleep.
    line.pacer().send(kDump, line.writer(10ms));
    EXPECT_TRUE(line.sleeps.empty());
    EXPECT_EQ(line.now - line.start, 61 * 10ms);
}

TEST(LinePacerTest, FailedWriteEndsTheReply) {
    FakeLine line;
    line.failOnWrite = 2;
    // The second write fails, so the other 59 chunks are never tried.
    EXPECT_FALSE(line.pacer().send(kDump, line.writer()));
    EXPECT_EQ(line.writes.size(), 2u);
}

TEST(LinePacerTest, EmptyReplyWritesAndWaitsForNothing) {
    FakeLine line;
    EXPECT_TRUE(line.pacer().send({}, line.writer()));
    EXPECT_TRUE(line.writes.empty());
    EXPECT_TRUE(line.sleeps.empty());
}

}  // namespace
}  // namespace tessivane::sim
