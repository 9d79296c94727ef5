// tessivane-unit-sim --midi as a program on a private JACK server: it names
// its ports, answers a screen request with a dump in the pieces it was asked
// for (joined again by RtMidi on the way in), and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtmidi_ports.h"
#include "protocol/messages.h"
#include "tests/support/jack_server.h"
#include "tests/support/received_midi.h"

extern char** environ;

namespace tessivane::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The simulated unit as a child process whose standard output is read here.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> arguments) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_ = fdopen(fds[0], "r");
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_) {
            fclose(output_);
        }
    }
    // The next line of output without its line end; empty at the end.
    std::string readLine() {
        char line[512];
        if (!output_ || !fgets(line, sizeof line, output_)) {
            return {};
        }
        std::string text(line);
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }
    // SIGTERM, then the exit status; -1 when it did not exit normally.
    int terminate() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

using Received = ReceivedMidi;

unsigned indexOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<unsigned>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(UnitSimOnMidi, NamesItsPortsAndAnswersAScreenRequestInPieces) {
    ScopedJackServer server;
    TESSIVANE_REQUIRE_JACK(server);
    const std::string client = ScopedJackServer::uniqueClientName("sim");
    SimProcess sim(
        {TESSIVANE_UNIT_SIM_PATH, "--midi", "--midi-piece-size", "256", "--midi-client", client});
    EXPECT_EQ(sim.readLine(), "midi-out " + client + "-out:out");
    EXPECT_EQ(sim.readLine(), "midi-in " + client + "-in:in");

    Received received;  // outlives the input that calls it
    MidiClients remote = openRtMidiClients(ScopedJackServer::uniqueClientName("remote-in"),
                                           ScopedJackServer::uniqueClientName("remote-out"));
    ASSERT_TRUE(remote.input && remote.output);
    remote.input->setHandler(received.handler());
    const auto inputs = remote.input->portNames();
    const auto outputs = remote.output->portNames();
    ASSERT_TRUE(remote.input->openPort(indexOf(inputs, client + "-out:out"), "in"));
    ASSERT_TRUE(remote.output->openPort(indexOf(outputs, client + "-in:in"), "out"));

    // JACK joins ports some periods after it is asked to, and what is sent
    // before is lost (a dump may lose its first pieces): the request is
    // repeated until a whole dump comes.
    std::optional<Bytes> answer;
    for (int attempt = 0; attempt < 30 && !answer; ++attempt) {
        remote.output->sendSysex(kScreenRequest.data(), kScreenRequest.size());
        answer = received.messageOfLength(kDumpLength, std::chrono::seconds(1));
    }
    ASSERT_TRUE(answer) << "no answer to 30 screen requests";
    const Bytes& dump = *answer;
    ASSERT_EQ(dump.size(), kDumpLength);
    EXPECT_TRUE(isDumpStart(dump, 0));
    EXPECT_EQ(dump.back(), kSysexEnd);

    remote.input->setHandler({});
    EXPECT_EQ(sim.terminate(), 0);
}

}  // namespace
}  // namespace tessivane::testing
