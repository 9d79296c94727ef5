/*
 * Checks the traffic log on real files: the time stamps, the lines appended, the refusal to open,
 * the stop after a write error and writing from several threads. Lines pass through a queue on
 * their way to the file, so the tests that read a file back first let the log go out of scope and
 * then look at the contents. Tests that compare exact stamps pin the time zone to UTC and supply
 * the times themselves.
 */
#include "controller/traffic_log_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/key_table.h"
#include "protocol/messages.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/stamped_line.h"

namespace tessivane::testing {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing log shows up as a failed comparison.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Line ends are dropped, and a final newline does not add an empty line, so the count equals the
// number of lines written.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Local time is the zone's: the stamps are checked in UTC, and the zone the
// test found is put back.
class InUtc {
  public:
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned. The tzset call makes the C library take up the new zone.
    InUtc() {
        if (const char* zone = std::getenv("TZ")) {
            saved_ = zone;
        }
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~InUtc() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    // Empty when TZ was not set at all, which is different from set to an empty string; the
    // destructor then removes the variable instead of setting it.
    std::optional<std::string> saved_;
};

// 2026-12-16 01:23:45.678 UTC
const system_clock::time_point kSomeMoment =
    system_clock::time_point(seconds(1797384225)) + milliseconds(678);

// 678 ms plus 322 ms must carry into the next second, and 5 ms must be padded to .005.
TEST(TrafficLogFile, StampsLocalTimeToTheMillisecond) {
    InUtc utc;
    const struct {
        system_clock::time_point when;
        const char* text;
    } cases[] = {
        {kSomeMoment, "2026-12-16 01:23:45.678"},
        {kSomeMoment + milliseconds(322), "2026-12-16 01:23:46.000"},
        {system_clock::time_point(seconds(0)) + milliseconds(5), "1970-01-01 00:00:00.005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogTimestamp(c.when), c.text);
    }
}

// What was in the file stays; the run's lines follow it in the order made.
TEST(TrafficLogFile, AppendsStampedLinesAfterWhatWasThere) {
    InUtc utc;
    ScratchFolder folder("traffic-log");
    const auto path = folder.path() / "traffic.log";
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // the log opens the file.
    std::ofstream(path) << "an earlier run\n";
    auto now = kSomeMoment;
    {
        // The clock moves on 1 ms per call, so the stamps count the calls. The key gets .679,
        // which shows that the link line took no time, and garbage follows the screen request
        // directly at .681, so the empty message took none either.
        auto opened = TrafficLogFile::open(path, [&] { return now += milliseconds(1); });
        ASSERT_TRUE(opened.log) << opened.error;
        TrafficLog& log = *opened.log;
        log.link("serial pts/3");
        const KeyMessage program = buildKeyMessage(0xF7FFFFFF);
        log.sent(program);
        log.sent(kScreenRequest);
        log.sent({});  // a write that took nothing
        const std::vector<std::uint8_t> garbage(10, 0x42);
        log.received(garbage, TransferLink::Serial);
    }
    EXPECT_EQ(contentsOf(path),
              "an earlier run\n"
              "# serial pts/3\n"
              "2026-12-16 01:23:45.679 -> key Program\n"
              "2026-12-16 01:23:45.680 -> screen request\n"
              "2026-12-16 01:23:45.681 <- garbage of 10 bytes\n");
}

// The log does not create missing folders, and a folder is no log file. Both give a null log and
// an error with the path and the system's reason.
TEST(TrafficLogFile, AFileThatCannotBeOpenedIsRefusedWithItsCause) {
    ScratchFolder folder("traffic-log");
    const struct {
        std::filesystem::path path;
        std::string error;
    } cases[] = {
        {folder.path() / "missing" / "traffic.log",
         "cannot open the traffic log " + (folder.path() / "missing" / "traffic.log").string() +
             ": No such file or directory"},
        {folder.path(),
         "cannot open the traffic log " + folder.path().string() + ": Is a directory"},
    };
    for (const auto& c : cases) {
        const auto opened = TrafficLogFile::open(c.path);
        EXPECT_FALSE(opened.log);
        EXPECT_EQ(opened.error, c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// /dev/full takes the open and refuses every write: logging stops with one
// trace line, and the callers never hear of it.
TEST(TrafficLogFile, AWriteErrorStopsLoggingWithOneTraceLine) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    // Declared before the log, because the callback writes into it and must not outlive it.
    Lines traces;
    auto opened = TrafficLogFile::open("/dev/full", {},
                                       [&](std::string_view line) { traces.emplace_back(line); });
    ASSERT_TRUE(opened.log) << opened.error;
    opened.log->sent(kScreenRequest);
    // Forces the first line out, so the write error has already happened when the ten further
    // lines come; none of those may add a trace.
    opened.log->flush();
    for (int i = 0; i < 10; ++i) {
        opened.log->sent(kScreenRequest);
    }
    // The log is destroyed before traces is read, so a second message on closing would be caught
    // too.
    opened.log.reset();
    EXPECT_EQ(traces, Lines{"Traffic log /dev/full: No space left on device; logging stopped"});
}

// Every thread that talks to the unit writes here at once: each line still
// arrives whole, and none is lost.
TEST(TrafficLogFile, LinesFromManyThreadsStayWhole) {
    ScratchFolder folder("traffic-log");
    const auto path = folder.path() / "traffic.log";
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 500;  // all of them fit the queue
    {
        auto opened = TrafficLogFile::open(path);
        ASSERT_TRUE(opened.log) << opened.error;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The log is shared by reference, but t is copied: the loop goes on changing it while
            // the threads run. Each thread sends a different key.
            threads.emplace_back([&log = *opened.log, t] {
                const KeyMessage message = buildKeyMessage(kKeyTable[kFirstKeyIndex + t].word);
                for (int i = 0; i < kLinesEach; ++i) {
                    log.sent(message);
                }
            });
        }
        // All threads must have finished before the block ends and destroys the log they write to.
        for (auto& thread : threads) {
            thread.join();
        }
    }
    const Lines lines = linesOf(contentsOf(path));
    // Four threads with 500 lines each must give exactly 2000; the loop below then checks that no
    // line was mixed with another.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
    for (const std::string& line : lines) {
        const auto stamped = splitStampedLine(line);
        ASSERT_TRUE(stamped) << line;
        ASSERT_TRUE(stamped->meaning.starts_with("-> key ")) << line;
        // Seven is the length of the "-> key " prefix. What remains must be letters and digits
        // alone, so a piece of another line, with its spaces and dashes, would fail.
        const std::string_view key = std::string_view(stamped->meaning).substr(7);
        ASSERT_FALSE(key.empty()) << line;
        for (const char c : key) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << line;
        }
    }
}

}  // namespace
}  // namespace tessivane::testing
