/*
 * Runs another program as a forked child and keeps what it writes on standard error in a temporary
 * file, which the text queries read back. The child's end is noticed only by polling in reap,
 * which running, requireRunning and stop all go through. Once reap has set ended_, the process id
 * is neither waited for nor signalled again. The status that endText words is stored by reap, so
 * it has meaning only after running has returned false.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "bench/tool_failure.h"

extern char** environ;

namespace tessivane::bench {

namespace {

// Without a '=', find gives npos and the whole string counts as the name.
std::string variableName(const std::string& assignment) {
    return assignment.substr(0, assignment.find('='));
}

// The tool's environment with `extra` put in: built before the fork, since
// the child may only call async-signal-safe functions until it execs.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string assignment(*variable);
        bool replaced = false;
        // With LANG=C in the tool's environment and LANG=de in extra, the first is dropped here
        // and the second appended after the loop.
        for (const std::string& mine : extra) {
            replaced = replaced || variableName(mine) == variableName(assignment);
        }
        if (!replaced) {
            merged.push_back(assignment);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// until execve; the closing null ends the list for it.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// For a path without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path becomes
// the name.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment)
    : name_(argv.at(0).substr(argv.at(0).rfind('/') + 1)) {
    // A writable array, because mkstemp puts the name it chose in place of the X's.
    char errorPath[] = "/tmp/tessivane-bench-stderr-XXXXXX";
    const int errorFd = mkstemp(errorPath);
    if (errorFd < 0) {
        throw ToolFailure("cannot make a file for " + name_ + "'s standard error");
    }
    errorPath_ = errorPath;
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = mergedEnvironment(environment);
    const std::vector<char*> argumentPointers = pointersTo(arguments);
    const std::vector<char*> variablePointers = pointersTo(variables);
    pid_ = fork();
    if (pid_ == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(errorFd, STDERR_FILENO);
        execve(argumentPointers[0], argumentPointers.data(), variablePointers.data());
        // Reached only when execve failed; the text lands in the error file, where lastErrorLine
        // finds it.
        const char cannot[] = "bench: cannot start the program\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, cannot, sizeof cannot - 1);
        // Unlike exit, this runs no exit handlers and flushes no stdio buffers copied from the
        // tool.
        _exit(127);
    }
    close(errorFd);
    if (pid_ < 0) {
        throw ToolFailure("cannot fork to start " + name_);
    }
}

ChildProcess::~ChildProcess() {
    stop();
    unlink(errorPath_.c_str());
}

bool ChildProcess::reap(int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!ended_) {
        const pid_t done = waitpid(pid_, &status_, WNOHANG);
        // ECHILD means there is no child left to collect, so waiting on would be pointless;
        // status_ then keeps its earlier value.
        if (done == pid_ || (done < 0 && errno == ECHILD)) {
            ended_ = true;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

bool ChildProcess::running() {
    // A limit of 0 still looks once, then returns without sleeping.
    return !reap(0);
}

std::string ChildProcess::endText() const {
    if (WIFSIGNALED(status_)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status_));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status_));
}

std::string ChildProcess::lastErrorLine() const {
    std::ifstream file(errorPath_);
    std::string line;
    std::string last;
    while (std::getline(file, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

bool ChildProcess::saidOnStderr(const std::string& text) const {
    std::ifstream file(errorPath_);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

void ChildProcess::requireRunning() {
    if (running()) {
        return;
    }
    const std::string said = lastErrorLine();
    throw ToolFailure(name_ + " " + endText() + (said.empty() ? "" : ": " + said));
}

void ChildProcess::stop() {
    if (ended_ || pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!reap(5000)) {
        kill(pid_, SIGKILL);
        reap(5000);
    }
}

}  // namespace tessivane::bench
