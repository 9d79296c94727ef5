// settings.ini, hotkeys.ini and GuiScale.ini after a SIGKILL at a random
// moment of writing: each round starts a writer process, lets it write over
// and over, kills it and reads what is left. The delays come from a printed
// seed; TESSIVANE_KILL_SEED=N draws the same sequence again (scaled to the
// write time measured on the machine at hand).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "tests/kill_safety/written_files.h"

extern char** environ;

namespace tessivane::testing {

void PrintTo(const WrittenFile& file, std::ostream* out) {
    *out << argumentOf(file);
}

namespace {

constexpr int kRounds = 200;
// On a busy machine a writer may get no processor between its "ready" and
// the kill, so that whole runs of kills fall between two writes; the rounds
// go on until one falls inside a write, up to this many.
constexpr int kMostRounds = 20 * kRounds;
// Generous: a writer built with a sanitizer is slow to start.
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kCalibrationWrites = 20;

unsigned chosenSeed() {
    if (const char* replay = std::getenv("TESSIVANE_KILL_SEED")) {
        return static_cast<unsigned>(std::strtoul(replay, nullptr, 10));
    }
    return std::random_device{}();
}

struct Writer {
    WrittenFile file;
    bool inPlace;
};

// The kill_writer process of one test. Each round it forks a writer, which
// the test kills; it reaps the writer before the next round, so that the next
// writer sees a temporary of a writer that is gone, not of a zombie.
class WriterSource {
  public:
    WriterSource(const Writer& writer, const std::filesystem::path& path) {
        int commands[2];
        int answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
            return;
        }
        const std::string argument(argumentOf(writer.file));
        const std::string pathText = path.string();
        std::vector<char*> argv{const_cast<char*>(TESSIVANE_KILL_WRITER),
                                const_cast<char*>(argument.c_str()),
                                const_cast<char*>(pathText.c_str())};
        if (writer.inPlace) {
            argv.push_back(const_cast<char*>("in-place"));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(commands[0]);
        ::close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    ~WriterSource() {
        ::close(commands_);  // kill_writer ends at the end of its input
        ::close(answers_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    // The writer's process id once its first complete write is done; -1 when
    // none started.
    pid_t startWriter() {
        if (pid_ < 0 || ::write(commands_, "go\n", 3) != 3) {
            return -1;
        }
        const std::string line = readLine();
        return line.starts_with("ready ") ? std::stoi(line.substr(6)) : -1;
    }
    bool killWriter(pid_t writer) { return ::kill(writer, SIGKILL) == 0 && readLine() == "gone"; }

  private:
    std::string readLine() {
        std::string line;
        char c = 0;
        pollfd answer{answers_, POLLIN, 0};
        while (::poll(&answer, 1, kAnswerTimeoutMs) == 1 && ::read(answers_, &c, 1) == 1) {
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return "";
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

// A kill, unlike a power cut, leaves every write the process finished in the
// page cache, so the rounds see the same files on a memory file system, where
// the writers' fsync calls cost next to nothing, as on a disk.
std::filesystem::path roundsFolderBase() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) {
        return memory;
    }
    return std::filesystem::temp_directory_path();
}

class KillRounds : public ::testing::TestWithParam<WrittenFile> {
  protected:
    void SetUp() override {
        std::string pattern = (roundsFolderBase() / "kill-rounds-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = pathIn(GetParam(), folder_);
        texts_ = completeTexts(GetParam(), folder_ / "versions");
        seed(GetParam(), path_);
        std::cout << argumentOf(GetParam()) << ": seed " << seed_ << '\n';
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Up to three times the mean time of one write, so that the kills fall
    // anywhere in the writer's loop.
    std::chrono::microseconds longestDelay(bool inPlace) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned round = 0; round < kCalibrationWrites; ++round) {
            if (inPlace) {
                writeInPlace(GetParam(), path_, texts_, round);
            } else {
                writeThroughProgram(GetParam(), path_, round);
            }
        }
        const auto mean = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start) /
                          kCalibrationWrites;
        return std::clamp(3 * mean, std::chrono::microseconds(200),
                          std::chrono::microseconds(20000));
    }

    // Empty when the round left a complete file.
    std::string killRound(WriterSource& source, std::chrono::microseconds delay) {
        const pid_t writer = source.startWriter();
        if (writer <= 0) {
            return "the writer did not start";
        }
        std::this_thread::sleep_for(delay);
        if (!source.killWriter(writer)) {
            return "the writer was not killed";
        }
        return damageIn(GetParam(), path_, texts_);
    }

    const unsigned seed_ = chosenSeed();
    std::mt19937 random_{seed_};
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::vector<std::string> texts_;
};

TEST_P(KillRounds, EveryKillLeavesOneCompleteVersionAndTemporariesDoNotPileUp) {
    const auto longest = longestDelay(false);
    WriterSource source({GetParam(), false}, path_);
    std::uniform_int_distribution<long> delays(0, longest.count());
    int caughtMidWrite = 0;
    int leftWithoutFile = 0;
    int rounds = 0;
    for (int round = 0; round < kRounds || (caughtMidWrite == 0 && round < kMostRounds);
         ++round) {
        rounds = round + 1;
        const std::chrono::microseconds delay(delays(random_));
        const std::string damage = killRound(source, delay);
        ASSERT_EQ(damage, "") << "round " << round << ", seed " << seed_ << ", killed after "
                              << delay.count() << " us";
        const std::size_t temporaries = temporariesBeside(path_);
        // Each write removes those of writers no longer running first.
        ASSERT_LE(temporaries, 1u) << "round " << round;
        const bool noFile = !std::filesystem::exists(path_);
        caughtMidWrite += temporaries > 0 || noFile;
        leftWithoutFile += noFile;
    }
    std::cout << argumentOf(GetParam()) << ": " << rounds << " kills within " << longest.count()
              << " us of a write, " << caughtMidWrite << " mid-write (" << leftWithoutFile
              << " leaving no file)\n";
    EXPECT_GT(caughtMidWrite, 0) << "no kill fell inside a write: the rounds proved nothing";

    writeThroughProgram(GetParam(), path_, 0);
    EXPECT_EQ(temporariesBeside(path_), 0u) << "the next write leaves no stale temporary";
}

// The same rounds against a writer that truncates the file and writes it in
// pieces must find a damaged file: the check above can fail.
TEST_P(KillRounds, AWriterThatWritesInPlaceIsCaught) {
    const auto longest = longestDelay(true);
    WriterSource source({GetParam(), true}, path_);
    std::uniform_int_distribution<long> delays(0, longest.count());
    int round = 0;
    std::string damage;
    while (damage.empty() && round < kRounds) {
        damage = killRound(source, std::chrono::microseconds(delays(random_)));
        ++round;
        ASSERT_NE(damage, "the writer did not start");
        ASSERT_NE(damage, "the writer was not killed");
    }
    EXPECT_NE(damage, "") << "no damaged file in " << kRounds << " rounds, seed " << seed_;
    std::cout << argumentOf(GetParam()) << " in place: damaged in round " << round << " (" << damage
              << ")\n";
}

INSTANTIATE_TEST_SUITE_P(Files, KillRounds,
                         ::testing::Values(WrittenFile::Settings, WrittenFile::HotKeys,
                                           WrittenFile::GuiScale),
                         [](const auto& info) {
                             std::string name(argumentOf(info.param));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace tessivane::testing
