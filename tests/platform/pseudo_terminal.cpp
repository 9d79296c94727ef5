/*
 * Opens the master of a pseudo-terminal, makes the line raw and keeps one slave descriptor open
 * beside it. Traffic runs over the non-blocking master: send and receive turn their limit into a
 * single deadline, and waitFor polls until then, so partial transfers share one time budget. Line
 * settings are read and written through the slave descriptor, which stays usable after hangUp has
 * closed the master.
 */
#include "tests/platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tessivane::testing {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throwSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

int checked(int result, const char* what) {
    if (result < 0) {
        throwSystemError(what);
    }
    return result;
}

// Waits for `events` on `fd` until `deadline`; false when it passed first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounding up keeps a remainder such as 0.4 ms from becoming a zero timeout; an
        // interrupted poll comes back here and waits just for what is left.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd device{fd, events, 0};
        const int ready = ::poll(&device, 1, static_cast<int>(left.count()));
        // A hang-up or error on the descriptor also counts as ready; the read or write that
        // follows then reports it.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            throwSystemError("poll");
        }
    }
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = checked(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), "posix_openpt");
    checked(::grantpt(master_), "grantpt");
    checked(::unlockpt(master_), "unlockpt");
    char name[128];
    // A failure here is a nonzero result, not a negative one, so checked would miss it.
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        throwSystemError("ptsname_r");
    }
    devicePath_ = name;
    termios raw{};
    checked(::tcgetattr(master_, &raw), "tcgetattr");
    ::cfmakeraw(&raw);
    // Raw mode stops echo and newline translation, which would alter binary data in transit.
    checked(::tcsetattr(master_, TCSANOW, &raw), "tcsetattr");
    slaveKeeper_ =
        checked(::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), "open");
}

PseudoTerminal::~PseudoTerminal() {
    // Does nothing if a test has already hung up, so the master is not closed twice.
    hangUp();
    ::close(slaveKeeper_);
}

std::string PseudoTerminal::nameUnderDev() const {
    return devicePath_.substr(std::string("/dev/").size());
}

void PseudoTerminal::send(const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(master_, POLLOUT, deadline)) {
            throw std::runtime_error("far end could not send in time");
        }
        const ssize_t now = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (now < 0 && errno != EAGAIN && errno != EINTR) {
            throwSystemError("write");
        }
        // A write may take just part of the block; an interrupted or refused one counts as zero
        // and is tried again until the deadline.
        sent += static_cast<std::size_t>(std::max<ssize_t>(now, 0));
    }
}

std::vector<std::uint8_t> PseudoTerminal::receive(std::size_t count,
                                                  std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count && waitFor(master_, POLLIN, deadline)) {
        const ssize_t now = ::read(master_, bytes.data() + got, count - got);
        if (now < 0 && errno != EAGAIN && errno != EINTR) {
            throwSystemError("read");
        }
        got += static_cast<std::size_t>(std::max<ssize_t>(now, 0));
    }
    // On a timeout the buffer is cut to what came, so the caller sees a short vector and no
    // padding zeros.
    bytes.resize(got);
    return bytes;
}

void PseudoTerminal::hangUp() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

termios PseudoTerminal::lineSettings() const {
    termios settings{};
    checked(::tcgetattr(slaveKeeper_, &settings), "tcgetattr");
    return settings;
}

void PseudoTerminal::setLineSettings(const termios& settings) {
    checked(::tcsetattr(slaveKeeper_, TCSANOW, &settings), "tcsetattr");
}

std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0
        // is 0 but byte 256 is 1792 + 1, which wraps to 1.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    }
    return bytes;
}

}  // namespace tessivane::testing
