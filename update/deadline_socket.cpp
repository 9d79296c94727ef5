/*
 * Keeps TCP calls from blocking past a deadline: the socket is non-blocking, and connecting,
 * sending and receiving do their waiting in one poll loop that also watches the stop descriptor.
 * The deadline is a fixed point in time, so what connecting uses up is gone for sending and
 * receiving. connect() has to come first, and once per object, because it opens the descriptor
 * that the other calls use and the destructor closes.
 */
#include "update/deadline_socket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace tessivane {

namespace {

// Rounded up, so that a wait never ends just before its deadline.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    // The cap keeps the cast within int. 0 is kept for a deadline that has passed; 0.2 ms left
    // gives 1.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1'000'000'000));
}

}  // namespace

bool waitUntilReady(int fd, short events, const WaitLimits& limits) {
    pollfd fds[2] = {{fd, events, 0}, {limits.stopFd, POLLIN, 0}};
    const nfds_t count = limits.stopFd >= 0 ? 2 : 1;
    for (;;) {
        const int timeout = millisecondsUntil(limits.deadline);
        if (timeout == 0) {
            return false;
        }
        const int ready = ::poll(fds, count, timeout);
        // A signal cut the wait short; the next round computes the timeout afresh, so repeated
        // signals cannot stretch the deadline.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The stop is tested before `fd`, so it wins when both are ready.
        if (ready <= 0 || (count == 2 && fds[1].revents != 0)) {
            return false;
        }
        // An error or hang-up also counts as ready: the call that follows
        // reports it.
        return fds[0].revents != 0;
    }
}

DeadlineSocket::~DeadlineSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool DeadlineSocket::connect(in_addr address, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr = address;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        return true;
    }
    if (errno != EINPROGRESS || !waitUntilReady(fd_, POLLOUT, limits_)) {
        return false;
    }
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool DeadlineSocket::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!waitUntilReady(fd_, POLLOUT, limits_)) {
            return false;
        }
        // MSG_NOSIGNAL: a peer that has gone away is an error, not SIGPIPE.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Readiness is no promise: the call may still find nothing to do, so it waits again.
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        // send may take only part of the bytes; the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

ssize_t DeadlineSocket::receive(char* buffer, std::size_t size) {
    for (;;) {
        if (!waitUntilReady(fd_, POLLIN, limits_)) {
            return -1;
        }
        const ssize_t got = ::recv(fd_, buffer, size, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        return got;
    }
}

}  // namespace tessivane
