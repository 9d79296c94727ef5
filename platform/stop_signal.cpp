#include "platform/stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tessivane {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) {
        throw std::runtime_error("cannot create the stop descriptor");
    }
}

StopSignal::~StopSignal() {
    ::close(fd_);
}

// Nobody reads the counter, so it stays readable; a full counter reads ready too.
void StopSignal::raise() {
    raised_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

}  // namespace tessivane
