/*
 * Brings signals to the GUI thread as bytes in a non-blocking pipe, one value for a quit and
 * another for SIGUSR1. A socket notifier sees the pipe become readable and calls drain(), which
 * sorts the bytes and runs the callbacks as ordinary code. The pipe is file-wide because a signal
 * handler gets no context pointer, so only one notifier can exist at a time.
 */
#include "app/startup/signal_quit.h"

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
constexpr char kQuitByte = 'q';
constexpr char kUserByte = 'u';

void onSignal(int signal) {
    // write() may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = signal == SIGUSR1 ? kUserByte : kQuitByte;
    // A full pipe already holds a quit request; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes many interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

SignalQuitNotifier::SignalQuitNotifier(std::function<void()> onQuitSignal)
    : onQuitSignal_(std::move(onQuitSignal)) {
    // Comes before the handlers, which write to it. Without O_NONBLOCK the read loop in drain()
    // would hang once the pipe is empty.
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
    // Handlers go first so that no signal writes to a closed descriptor, then the notifier, which
    // must not watch one.
    for (int signal : kQuitSignals) {
        setHandler(signal, SIG_DFL);
    }
    if (onUserSignal_) {
        setHandler(SIGUSR1, SIG_DFL);
    }
    notifier_.reset();
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}

void SignalQuitNotifier::setUserSignalHandler(std::function<void()> onUserSignal) {
    onUserSignal_ = std::move(onUserSignal);
    // An empty function puts back the default action, which for SIGUSR1 ends the process.
    setHandler(SIGUSR1, onUserSignal_ ? onSignal : SIG_DFL);
}

void SignalQuitNotifier::drain() {
    char bytes[16];
    bool quit = false;
    int userSignals = 0;
    // The pipe is emptied before any callback runs. Bytes "uqu" give two user signals and one
    // quit: the user callback runs twice, then the quit callback once, however many quit bytes
    // came.
    for (ssize_t got = 0; (got = ::read(quitPipe[0], bytes, sizeof bytes)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            quit = quit || bytes[i] == kQuitByte;
            userSignals += bytes[i] == kUserByte;
        }
    }
    for (; userSignals > 0 && onUserSignal_; --userSignals) {
        onUserSignal_();
    }
    if (quit && onQuitSignal_) {
        onQuitSignal_();
    }
}

}  // namespace tessivane
