// The command line's commands, in process, against the simulated unit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/braille_screen.h"
#include "cli/cli_session.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "controller/traffic_log_file.h"
#include "platform/plug/png_codec.h"
#include "platform/serial_port_lib.h"
#include "protocol/program_change.h"
#include "sim/pty_unit_server.h"
#include "sim/screen_text.h"
#include "sim/simulated_unit.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/stamped_line.h"
#include "tests/support/wait_for.h"

namespace tessivane::cli {
namespace {

using sim::Misbehaviour;

class CliSession : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<sim::PtyUnitServer>(unit);
        settings.serialPort = server->slaveName();
        settings.screenRequestDelay = 0;
    }
    void TearDown() override { server->stop(); }

    int run(std::vector<std::string> args, TrafficLog* traffic = nullptr) {
        out.str("");
        err.str("");
        const auto parsed = parseCommandLine(args);
        EXPECT_TRUE(parsed.options) << parsed.error;
        LibSerialPort port;
        return runCliCommand(*parsed.options, port, withSerialOverrides(settings, *parsed.options),
                             out, err, limits, traffic);
    }

    sim::SimulatedUnit unit;
    std::unique_ptr<sim::PtyUnitServer> server;
    AppSettings settings;
    CliLimits limits{std::chrono::milliseconds(2000)};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliSession, PressSendsTheKeysInTheOrderGivenWithoutScreenRequests) {
    // Enter comes after One in the service order; the command keeps the user's order.
    EXPECT_EQ(run({"press", "Enter", "One", "Levels", "Enter"}), 0) << err.str();
    // The command ends once its bytes are written; the unit reads them on its own thread.
    testing::waitFor([&] { return unit.receivedKeys().size() >= 4; }, std::chrono::seconds(5));
    EXPECT_EQ(unit.receivedKeys(), (std::vector<int>{39, 24, 12, 39}));
    EXPECT_EQ(unit.screenRequestCount(), 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliSession, ScreenWritesTheUnitsImageAsPngAndAscii) {
    ASSERT_EQ(run({"press", "Program"}), 0);
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessivane-cli-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(run({"screen", "--png", path.string(), "--ascii"}), 0) << err.str();
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    std::filesystem::remove(path);
    const auto image = decodePng(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 240);
    ASSERT_EQ(image->height, 64);
    const MonoBitmap screen = unit.screen();
    ASSERT_TRUE(sim::showsText(screen, "THEMES"));  // the program page, not the first
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool white = screen.isWhite(x, y);
            ASSERT_EQ(image->at(x, y), white ? kOpaqueWhite : kOpaqueBlack) << x << "," << y;
        }
    }
    // 32 text lines of 240 half-block cells.
    const std::string ascii = out.str();
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), 32);
}

// --text prints the unit's own screen in braille, not some other picture.
TEST_F(CliSession, ScreenTextIsTheUnitsScreenInBraille) {
    ASSERT_EQ(run({"press", "Program"}), 0);
    ASSERT_EQ(run({"screen", "--text"}), 0) << err.str();
    const MonoBitmap screen = unit.screen();
    ASSERT_TRUE(sim::showsText(screen, "THEMES"));  // the program page, not the first
    Bitmap shown(240, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            shown.at(x, y) = screen.isWhite(x, y) ? kOpaqueWhite : kOpaqueBlack;
        }
    }
    EXPECT_EQ(out.str(), brailleScreen(shown));
    EXPECT_EQ(err.str(), "");
}

// Whatever comes before the dump of the unit's screen in its answer, the
// picture saved is that dump: a stale dump ahead of it is shown first for a
// moment and must not be what the command keeps.
TEST_F(CliSession, ThePictureSavedIsTheLastDumpOfTheAnswer) {
    ASSERT_EQ(run({"press", "Program"}), 0);
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessivane-cli-answer-" + std::to_string(::getpid()) + ".png");
    for (const Misbehaviour mode :
         {Misbehaviour::Normal, Misbehaviour::GarbageBeforeDump, Misbehaviour::TwoDumps}) {
        SCOPED_TRACE(std::string(sim::misbehaviourName(mode)));
        unit.setMisbehaviour({mode, 0, 1});
        ASSERT_EQ(run({"screen", "--png", path.string()}), 0) << err.str();
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        const auto image = decodePng(bytes);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 240);
        ASSERT_EQ(image->height, 64);
        const MonoBitmap screen = unit.screen();
        int differing = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 240; ++x) {
                const bool white = screen.isWhite(x, y);
                differing += image->at(x, y) != (white ? kOpaqueWhite : kOpaqueBlack) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
    std::filesystem::remove(path);
}

// Each of the unit's pixels becomes a scale x scale block of the PNG.
TEST_F(CliSession, ScreenPngIsEnlargedPixelForPixelByTheScale) {
    ASSERT_EQ(run({"press", "Program"}), 0);
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessivane-cli-scale-" + std::to_string(::getpid()) + ".png");
    for (int scale : {1, 3}) {
        ASSERT_EQ(run({"screen", "--png", path.string(), "--scale", std::to_string(scale)}), 0)
            << err.str();
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        const auto image = decodePng(bytes);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 240 * scale);
        ASSERT_EQ(image->height, 64 * scale);
        const MonoBitmap screen = unit.screen();
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const bool white = screen.isWhite(x / scale, y / scale);
                ASSERT_EQ(image->at(x, y), white ? kOpaqueWhite : kOpaqueBlack)
                    << "scale " << scale << " at " << x << "," << y;
            }
        }
    }
    std::filesystem::remove(path);
}

TEST_F(CliSession, ProgramRunsTheKeySequenceAndWaitsForTheScreen) {
    EXPECT_EQ(run({"program", "42"}), 0) << err.str();
    std::vector<int> expected;
    for (const SequenceStep& step : programChangeSteps("42")) {
        if (step.kind == SequenceStep::Kind::Key) {
            expected.push_back(step.value);
        }
    }
    EXPECT_EQ(unit.receivedKeys(), expected);
    EXPECT_EQ(unit.screenRequestCount(), 1);
    EXPECT_TRUE(sim::showsText(unit.screen(), "PGM 42"));
}

TEST_F(CliSession, FailuresGiveOneLineAndStatusOne) {
    unit.setMisbehaviour({Misbehaviour::Silent});
    EXPECT_EQ(run({"screen", "--ascii"}), 1);
    EXPECT_EQ(err.str(), "tessivane-cli: no screen from the unit within 2000 ms\n");
    EXPECT_EQ(out.str(), "");

    // The window's retry is a double-click on its mirror; here it is the command again.
    unit.setMisbehaviour({Misbehaviour::WrongSizeField});
    EXPECT_EQ(run({"screen", "--ascii"}), 1);
    EXPECT_EQ(err.str(), "tessivane-cli: Unexpected screen data, run the command again to retry\n");

    EXPECT_EQ(run({"--port", "pts/99999", "press", "One"}), 1);
    EXPECT_EQ(err.str(), std::string("tessivane-cli: ") + kFailedToOpenSerialPort +
                             " pts/99999 does not exist\n");
}

// Whatever the unit sends instead of a screen, the command ends with one
// line and status 1 within 10 s, and asks again a bounded number of times.
// Before, short replies kept re-arming the wait for good, and garbage or a
// trickle kept the serial worker, and so the program's end, in one transfer.
TEST_F(CliSession, NoScreenEverEndsTheCommandInTime) {
    const std::string noScreen = "tessivane-cli: no screen from the unit within 5000 ms";
    const struct {
        const char* name;
        sim::MisbehaviourSettings misbehaviour;
        double bytesPerSecond;
        std::string said;  // how the one line starts
    } cases[] = {
        {"short replies",
         {Misbehaviour::ShortReply, 35, -1},
         sim::kUnitLineBytesPerSecond,
         noScreen + " (asked "},
        {"garbage without end",
         {Misbehaviour::GarbageBeforeDump, 4'000'000, -1},
         sim::kUnitLineBytesPerSecond,
         noScreen + "\n"},
        {"a trickle of bytes",
         {Misbehaviour::GarbageBeforeDump, 4'000'000, -1},
         300.0,
         noScreen + "\n"},
    };
    limits = CliLimits{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->stop();
        unit.setMisbehaviour(c.misbehaviour);
        server = std::make_unique<sim::PtyUnitServer>(
            unit, sim::PtyUnitServerOptions{{}, c.bytesPerSecond});
        settings.serialPort = server->slaveName();
        const int requestsBefore = unit.screenRequestCount();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run({"screen", "--ascii"}), 1);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(10));
        const std::string said = err.str();
        EXPECT_TRUE(said.starts_with(c.said)) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(out.str(), "");
        EXPECT_LE(unit.screenRequestCount() - requestsBefore, 1 + limits.reRequests);
    }
}

TEST_F(CliSession, AShortReplyIsRetriedWithinTheWait) {
    unit.setMisbehaviour({Misbehaviour::ShortReply, 35, 1});
    limits.screenTimeout = std::chrono::milliseconds(5000);
    EXPECT_EQ(run({"screen", "--ascii"}), 0) << err.str();
    EXPECT_EQ(unit.screenRequestCount(), 2);
}

// A session of commands, each run appending to one traffic log, read back
// line by line: the link first, then every message in the order it went or
// came. Time stamps are the wall clock's, so only their form and order are
// checked.
TEST_F(CliSession, TrafficLogTellsTheSessionLineByLine) {
    using Lines = std::vector<std::string>;
    const std::string link = "# serial " + server->slaveName();
    const struct {
        const char* name;
        sim::MisbehaviourSettings misbehaviour;
        std::vector<std::vector<std::string>> commands;
        Lines expected;
    } cases[] = {
        {"three keys, one screen",
         {},
         {{"press", "Program", "One", "Two"}, {"screen", "--ascii"}},
         {link, "-> key Program", "-> key One", "-> key Two", link, "-> screen request",
          "<- dump of 3872 bytes"}},
        // Each dump of the answer is logged as it ends.
        {"two dumps for one request",
         {Misbehaviour::TwoDumps, 0, 1},
         {{"screen", "--ascii"}},
         {link, "-> screen request", "<- dump of 3872 bytes", "<- dump of 3872 bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit.setMisbehaviour(c.misbehaviour);
        testing::ScratchFolder folder("traffic-log");
        const auto path = folder.path() / "traffic.log";
        for (const auto& command : c.commands) {
            auto opened = TrafficLogFile::open(path);
            ASSERT_TRUE(opened.log) << opened.error;
            ASSERT_EQ(run(command, opened.log.get()), 0) << err.str();
        }
        std::ifstream file(path);
        Lines meanings;
        std::string lastStamp;
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with("# ")) {
                meanings.push_back(line);
            } else if (const auto stamped = testing::splitStampedLine(line)) {
                EXPECT_GE(stamped->stamp, lastStamp) << line;
                lastStamp = stamped->stamp;
                meanings.push_back(stamped->meaning);
            } else {
                ADD_FAILURE() << "not a line of the log: " << line;
            }
        }
        EXPECT_EQ(meanings, c.expected);
    }
}

}  // namespace
}  // namespace tessivane::cli
