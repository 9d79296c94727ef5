#include "tests/platform_qt/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace tessivane::testing {
namespace {

constexpr int kDisplayFd = 3;

// Only async-signal-safe calls between fork and exec: the test program may
// already run threads. Without -noreset the server resets when its last
// client leaves, and refuses connections for that while.
[[noreturn]] void execXvfb(int writeEnd) {
    if (writeEnd == kDisplayFd) {
        ::fcntl(writeEnd, F_SETFD, 0);
    } else {
        ::dup2(writeEnd, kDisplayFd);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
}

// The display number Xvfb writes once it listens; empty if it ends first or
// takes longer than any loaded machine would.
std::string readDisplayNumber(int readEnd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{readEnd, POLLIN, 0};
        if (::poll(&fd, 1, 1000) < 0) {
            return {};
        }
        if (fd.revents == 0) {
            continue;
        }
        char c = 0;
        if (::read(readEnd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return {};
}

bool accepts(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

}  // namespace

bool XvfbServer::installed() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

std::unique_ptr<XvfbServer> XvfbServer::start(std::string* why) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto server = startOnce(why)) {
            return server;
        }
    }
    return nullptr;
}

std::unique_ptr<XvfbServer> XvfbServer::startOnce(std::string* why) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        execXvfb(ends[1]);
    }
    ::close(ends[1]);
    const std::string number = pid > 0 ? readDisplayNumber(ends[0]) : std::string();
    ::close(ends[0]);
    if (pid < 0) {
        *why = "fork failed";
        return nullptr;
    }
    std::unique_ptr<XvfbServer> server(new XvfbServer(pid, ":" + number));
    // Xvfb sometimes announces its display before it takes connections
    // ("could not connect to display"): that counts as a failed start.
    if (number.empty() || !accepts(server->display_)) {
        *why = "Xvfb did not come up or refused the connection";
        return nullptr;
    }
    return server;
}

void XvfbServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

XvfbServer::~XvfbServer() {
    kill();
}

}  // namespace tessivane::testing
