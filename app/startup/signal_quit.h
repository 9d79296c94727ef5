// SIGTERM and SIGINT as an ordinary quit: the handler only writes a byte to a
// pipe, and the GUI thread reads it through a socket notifier and runs the
// quit handler there. SIGUSR1 takes the same road to a handler of its own.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tessivane {

class SignalQuitNotifier {
  public:
    // One at a time. Installs the handlers; throws std::system_error without a pipe.
    explicit SignalQuitNotifier(std::function<void()> onQuitSignal);
    // Restores the default handlers.
    ~SignalQuitNotifier();
    // SIGUSR1 runs `onUserSignal` on the GUI thread, once per signal.
    void setUserSignalHandler(std::function<void()> onUserSignal);
    SignalQuitNotifier(const SignalQuitNotifier&) = delete;
    SignalQuitNotifier& operator=(const SignalQuitNotifier&) = delete;

  private:
    void drain();

    std::function<void()> onQuitSignal_;
    std::function<void()> onUserSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tessivane
