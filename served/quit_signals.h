// SIGTERM and SIGINT, taken by a thread that waits for them rather than by a
// handler. Made before any other thread starts, so that every thread
// inherits the block and a signal stays pending until the waiter takes it:
// nothing polls, and no thread is interrupted in the middle of its work.
#pragma once

#include <signal.h>

namespace tessivane::served {

class QuitSignals {
  public:
    // Blocks SIGINT and SIGTERM in the calling thread and the threads it
    // starts from now on; ignores SIGPIPE, so that a closed standard output
    // (a journal restarted) does not end the service.
    QuitSignals();
    // Sleeps until one of them comes; returns its number.
    int wait() const;

  private:
    sigset_t signals_;
};

}  // namespace tessivane::served
