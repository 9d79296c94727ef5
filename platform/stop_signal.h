// A one-way "give up now" for a thread that sleeps in poll(): the descriptor
// turns readable once raise() has been called, and stays so.
#pragma once

#include <atomic>

namespace tessivane {

class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread, any number of times.
    void raise();
    bool raised() const { return raised_.load(); }
    // For poll(): readable once raised.
    int fd() const { return fd_; }

  private:
    int fd_;
    std::atomic<bool> raised_{false};
};

}  // namespace tessivane
