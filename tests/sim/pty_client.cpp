/*
 * Gives tests the far end of a pseudo-terminal over a descriptor opened non-blocking. Waiting is
 * therefore done in poll(), by writeAll() until the line has room and by read() until bytes come
 * or its deadline passes. Both keep what a partial transfer moved and go round again, and read()
 * alone notes a hang-up.
 */
#include "pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tessivane::sim::test {

PtyClient::PtyClient(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
        // Without raw mode the terminal layer would echo, translate line ends and hold input back
        // until a newline.
        cfmakeraw(&settings);
        tcsetattr(fd_, TCSANOW, &settings);
    }
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool PtyClient::writeAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd watch{fd_, POLLOUT, 0};
            poll(&watch, 1, 100);
        }
    }
    return true;
}

std::vector<std::uint8_t> PtyClient::read(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint8_t buffer[4096];
    while (bytes.size() < count && !hungUp_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd watch{fd_, POLLIN, 0};
        // A timeout and an interrupted wait both return to the loop head, where the deadline
        // decides.
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        // Bytes beyond count stay in the line, so a later read(1) can detect a surplus.
        const std::size_t wanted = std::min(sizeof buffer, count - bytes.size());
        const ssize_t got = ::read(fd_, buffer, wanted);
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            hungUp_ = true;  // end of file or EIO: the master side is gone
        }
    }
    return bytes;
}

}  // namespace tessivane::sim::test
