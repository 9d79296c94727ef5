/*
 * Opens a pseudo-terminal master, readies it for raw, non-blocking use and owns its descriptor
 * until close, move or destruction. The constructor does the whole set-up or throws; pointLinkAt
 * separately gives the changing slave path a stable name.
 */
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

namespace tessivane::sim {

namespace {
constexpr std::string_view kDevPrefix = "/dev/";

// Reads errno, so call it straight after the failure, before another call can overwrite it.
[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        throwErrno("tcgetattr");
    }
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        throwErrno("tcsetattr");
    }
}

// Reads the present flags first and adds to them, since F_SETFL and F_SETFD replace the whole set.
void addFlags(int fd) {
    const int statusFlags = fcntl(fd, F_GETFL);
    const int fdFlags = fcntl(fd, F_GETFD);
    if (statusFlags < 0 || fdFlags < 0 || fcntl(fd, F_SETFL, statusFlags | O_NONBLOCK) != 0 ||
        fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) != 0) {
        throwErrno("fcntl");
    }
}
}  // namespace

PseudoTerminal::PseudoTerminal() {
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd_ < 0) {
        throwErrno("posix_openpt");
    }
    // A constructor that throws gets no destructor call, so the descriptor must be closed here or
    // it would leak.
    try {
        if (grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0) {
            throwErrno("grantpt/unlockpt");
        }
        char name[128];
        if (ptsname_r(masterFd_, name, sizeof name) != 0) {
            throwErrno("ptsname");
        }
        slavePath_ = name;
        // On the master, the terminal settings act on the slave side.
        makeRaw(masterFd_);
        addFlags(masterFd_);
    } catch (...) {
        close();
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

// Leaves -1 behind, so the moved-from object's destructor does not close a descriptor it no longer
// owns.
PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : masterFd_(std::exchange(other.masterFd_, -1)), slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    // Without this test a self-move would close the line it is meant to keep.
    if (this != &other) {
        close();
        masterFd_ = std::exchange(other.masterFd_, -1);
        slavePath_ = std::move(other.slavePath_);
    }
    return *this;
}

std::string PseudoTerminal::slaveName() const {
    if (slavePath_.starts_with(kDevPrefix)) {
        return slavePath_.substr(kDevPrefix.size());
    }
    return slavePath_;
}

void PseudoTerminal::close() {
    if (masterFd_ >= 0) {
        ::close(masterFd_);
        masterFd_ = -1;
    }
}

void pointLinkAt(const std::filesystem::path& link, const std::string& target) {
    // The temporary name sits beside the link, keeping both on one file system, which rename
    // needs.
    std::filesystem::path temporary = link;
    temporary += ".new";
    std::error_code ignored;
    // A leftover ".new" would make create_symlink throw. A failed removal is ignored here because
    // create_symlink then reports the trouble.
    std::filesystem::remove(temporary, ignored);
    std::filesystem::create_symlink(target, temporary);
    std::filesystem::rename(temporary, link);
}

}  // namespace tessivane::sim
