#include "served/quit_signals.h"

#include <pthread.h>

#include <system_error>

namespace tessivane::served {

QuitSignals::QuitSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    if (const int error = pthread_sigmask(SIG_BLOCK, &signals_, nullptr); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot block SIGTERM");
    }
    ::signal(SIGPIPE, SIG_IGN);
}

int QuitSignals::wait() const {
    int taken = 0;
    if (const int error = sigwait(&signals_, &taken); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot wait for SIGTERM");
    }
    return taken;
}

}  // namespace tessivane::served
