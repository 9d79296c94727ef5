/*
 * Carries SIGTERM and SIGINT from the signal handler to the GUI thread through a non-blocking
 * pipe. The handler may only make async-signal-safe calls, so it writes one byte; the socket
 * notifier then wakes the event loop, and drain() runs the quit callback there. The pipe is
 * file-wide because a signal handler gets no context pointer.
 */
#include "app/signal_quit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <QSocketNotifier>

namespace tessivane {

namespace {

int quitPipe[2] = {-1, -1};
constexpr int kQuitSignals[] = {SIGTERM, SIGINT};

void onSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a quit request; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

SignalQuitNotifier::SignalQuitNotifier(std::function<void()> onQuitSignal)
    : onQuitSignal_(std::move(onQuitSignal)) {
    // The pipe has to exist before the handlers go in. O_NONBLOCK keeps the handler from hanging
    // on a full pipe and ends the read loop in drain() on an empty one.
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "quit signal pipe");
    }
    notifier_ = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    for (int signal : kQuitSignals) {
        setHandler(signal, onSignal);
    }
}

SignalQuitNotifier::~SignalQuitNotifier() {
    // Handlers go first, so that no signal writes to a closed descriptor.
    for (int signal : kQuitSignals) {
        setHandler(signal, SIG_DFL);
    }
    notifier_.reset();
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}

void SignalQuitNotifier::drain() {
    char bytes[16];
    // Emptying the pipe first merges several signals into one callback.
    while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (onQuitSignal_) {
        onQuitSignal_();
    }
}

}  // namespace tessivane
