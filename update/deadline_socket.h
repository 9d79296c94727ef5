// A TCP connection whose every wait ends at a deadline or when a stop
// descriptor turns readable, whichever comes first: a dead or hostile server
// can hold the check no longer than its time limit, and shutdown can end it
// at once.
#pragma once

#include <netinet/in.h>

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessivane {

struct WaitLimits {
    std::chrono::steady_clock::time_point deadline;
    int stopFd = -1;  // -1: nothing stops the wait early
};

// True once `fd` is ready for `events` (POLLIN, POLLOUT); false at the
// deadline, once stopped, or on an error.
bool waitUntilReady(int fd, short events, const WaitLimits& limits);

class DeadlineSocket {
  public:
    explicit DeadlineSocket(WaitLimits limits) : limits_(limits) {}
    ~DeadlineSocket();
    DeadlineSocket(const DeadlineSocket&) = delete;
    DeadlineSocket& operator=(const DeadlineSocket&) = delete;

    bool connect(in_addr address, std::uint16_t port);
    // All of `bytes`, or false.
    bool sendAll(std::string_view bytes);
    // Up to `size` bytes; 0 once the peer has closed, -1 on error, time-out
    // or stop.
    ssize_t receive(char* buffer, std::size_t size);

  private:
    WaitLimits limits_;
    int fd_ = -1;
};

}  // namespace tessivane
