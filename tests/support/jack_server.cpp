#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace tessivane::testing {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kAnswerPoll = std::chrono::milliseconds(50);
constexpr int kStartAttempts = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(300);

// The child dies with this process, so a test killed on a timeout or by a
// sanitizer's halt leaves no jackd behind.
pid_t spawn(std::vector<std::string> arguments, bool quiet) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;  // -1 when fork failed
    }
    // Child: only calls that are safe between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
    if (quiet) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A second jackd on the machine may wait for the first to end before it
// answers, or give up, so test programs running side by side take turns: each
// holds this lock from before its server starts until the server has ended.
int lockServerTurn() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tessivane-jackd.lock").string();
    const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return fd;
}

}  // namespace

// JACK keeps a machine-wide table of eight servers, and frees the entry of a
// server that was killed only when a server of the same name starts again.
// Taking turns, the tests can reuse a few fixed names, so a test killed with
// its server running never leaves the table full. A jackd started just after
// another one ended now and then gives up at once; the next name is tried.
ScopedJackServer::ScopedJackServer(JackCycles cycles)
    : cycles_(cycles), turnLock_(lockServerTurn()) {
    for (int attempt = 0; attempt < kStartAttempts && !running_; ++attempt) {
        name_ = "tessivane-test-" + std::to_string(attempt);
        if (turnLock_ < 0) {
            name_ += "-" + std::to_string(getpid());  // no turns: names of its own
        }
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        running_ = start();
        if (!running_) {
            std::this_thread::sleep_for(kRetryPause);
        }
    }
}

bool ScopedJackServer::start() {
    std::vector<std::string> arguments{"jackd", "-n", name_, "--no-realtime"};
    if (cycles_ == JackCycles::Synchronous) {
        arguments.push_back("-S");
    }
    arguments.insert(arguments.end(), {"-d", "dummy", "-r", "48000"});
    pid_ = spawn(std::move(arguments), true);
    if (pid_ < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            return true;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // jackd gave up
            return false;
        }
        std::this_thread::sleep_for(kAnswerPoll);
    }
    kill(pid_, SIGTERM);
    waitFor(pid_);
    pid_ = -1;
    return false;
}

// The server is gone, and its shared memory released, once jackd has exited.
ScopedJackServer::~ScopedJackServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitFor(pid_);
    }
    if (turnLock_ >= 0) {
        close(turnLock_);  // the next program's turn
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
