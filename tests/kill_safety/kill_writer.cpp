// The writers of the kill rounds. For each line "go" on standard input it
// forks a writer that writes one of the settings folder's files over and
// over until it is killed; the writer sends "ready PID" after its first
// complete write, and "gone" follows once it has been reaped. Forking from
// one process keeps a round to a few milliseconds, where starting a program
// each time would take tens.
//
//   kill_writer settings|hotkeys|gui-scale PATH [in-place]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/write_all.h"
#include "tests/kill_safety/written_files.h"

namespace {

using namespace tessivane::testing;

bool readLine(std::string& line) {
    line.clear();
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            return true;
        }
        line += c;
    }
    return false;
}

[[noreturn]] void writeUntilKilled(WrittenFile file, const std::filesystem::path& path,
                                   const std::vector<std::string>& inPlaceTexts) {
    for (unsigned round = 0;; ++round) {
        if (!inPlaceTexts.empty()) {
            writeInPlace(file, path, inPlaceTexts, round);
        } else {
            writeThroughProgram(file, path, round);
        }
        if (round == 0) {
            tessivane::writeAll(STDOUT_FILENO, "ready " + std::to_string(::getpid()) + "\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto file = argc >= 3 ? writtenFileNamed(argv[1]) : std::nullopt;
    const bool inPlace = argc == 4 && std::string_view(argv[3]) == "in-place";
    if (!file || argc > 4 || (argc == 4 && !inPlace)) {
        std::fprintf(stderr, "usage: kill_writer settings|hotkeys|gui-scale PATH [in-place]\n");
        return 2;
    }
    const std::filesystem::path path = argv[2];
    const auto texts = inPlace ? completeTexts(*file, path.parent_path() / "in-place-versions")
                               : std::vector<std::string>{};
    for (std::string line; readLine(line) && line == "go";) {
        const pid_t writer = ::fork();
        if (writer < 0) {
            return 1;
        }
        if (writer == 0) {
            writeUntilKilled(*file, path, texts);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        tessivane::writeAll(STDOUT_FILENO, "gone\n");
    }
    return 0;
}
