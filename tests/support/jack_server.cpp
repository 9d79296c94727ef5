#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace tessivane::testing {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kAnswerPoll = std::chrono::milliseconds(50);

pid_t spawn(std::vector<std::string> arguments, bool quiet) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

ScopedJackServer::ScopedJackServer() : name_("tessivane-test-" + std::to_string(getpid())) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    pid_ = spawn({"jackd", "-n", name_, "--no-realtime", "-d", "dummy", "-r", "48000"}, true);
    if (pid_ < 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            running_ = true;
            return;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // jackd gave up
            return;
        }
        std::this_thread::sleep_for(kAnswerPoll);
    }
}

// The server is gone, and its shared memory released, once jackd has exited.
ScopedJackServer::~ScopedJackServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitFor(pid_);
    }
}

bool ScopedJackServer::answers() const {
    const pid_t lsp = spawn({"jack_lsp", "-s", name_}, true);
    if (lsp < 0) {
        return false;
    }
    const int status = waitFor(lsp);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool jackdInstalled() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string folder = folders.substr(begin, end - begin);
        if (!folder.empty() && access((folder + "/jackd").c_str(), X_OK) == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

std::string ScopedJackServer::uniqueClientName(const std::string& stem) {
    static std::atomic<int> counter{0};
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace tessivane::testing
