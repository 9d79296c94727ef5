/*
 * Serves scripted HTTP on one background thread that takes connections one after another, records
 * what it reads of each request, then answers, stays silent or floods. The test thread steers it
 * through two eventfds, one for stop and one for release, and sees requests through a list under
 * mutex_. Waits on a client poll the stop descriptor too, so the destructor can end them, join the
 * thread and only then close the descriptors.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tessivane::testing {

namespace {

constexpr std::size_t kMaxRequestBytes = 64 * 1024;
constexpr std::size_t kFloodChunk = 64 * 1024;
constexpr std::string_view kFloodHeader = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Nothing here reads the counter back, so the descriptor stays readable from then on and later
// polls return at once too.
void signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

int listenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, which lets the system pick a free one; getsockname then
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on the loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// thread_ is declared last, so the descriptors, mutex and request list exist before serve() runs.
LoopbackHttpServer::LoopbackHttpServer(Script script)
    : script_(std::move(script)),
      listenFd_(listenOnLoopback(port_)),
      stopFd_(eventfd(0, EFD_CLOEXEC)),
      releaseFd_(eventfd(0, EFD_CLOEXEC)),
      thread_([this] { serve(); }) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    signal(stopFd_);
    thread_.join();
    ::close(listenFd_);
    ::close(stopFd_);
    ::close(releaseFd_);
}

std::string LoopbackHttpServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

bool LoopbackHttpServer::waitForRequests(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    requestCame_.wait(lock, [&] { return requests_.size() >= count || stopped_; });
    return requests_.size() >= count;
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::release() {
    signal(releaseFd_);
}

// True when `fd` (or `other`) is readable; false once the server stops.
bool LoopbackHttpServer::waitReadable(int fd, int other) {
    pollfd fds[3] = {{stopFd_, POLLIN, 0}, {fd, POLLIN, 0}, {other, POLLIN, 0}};
    while (::poll(fds, other >= 0 ? 3 : 2, -1) < 0 && errno == EINTR) {
    }
    // Stop wins when both are ready, so a client that keeps sending cannot hold up the shutdown.
    return fds[0].revents == 0;
}

void LoopbackHttpServer::serve() {
    while (waitReadable(listenFd_)) {
        const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            serveConnection(connection);
            ::close(connection);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    requestCame_.notify_all();
}

void LoopbackHttpServer::serveConnection(int connection) {
    if (!readRequest(connection)) {
        return;
    }
    switch (script_.behaviour) {
        case Behaviour::Answer:
            answer(connection);
            break;
        case Behaviour::Hold:
            holdUntilClientLeaves(connection);
            break;
        case Behaviour::Flood:
            flood(connection);
            break;
    }
}

// Up to the blank line that ends the header.
bool LoopbackHttpServer::readRequest(int connection) {
    std::string request;
    char chunk[512];
    // The whole text is searched again each time because the blank line may straddle two chunks.
    // The limit is checked before reading, so 65535 bytes can still grow by 512 to 66047.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        if (!waitReadable(connection)) {
            return false;
        }
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) {
            break;
        }
        request.append(chunk, static_cast<std::size_t>(got));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    requestCame_.notify_all();
    return true;
}

void LoopbackHttpServer::answer(int connection) {
    // Release is never reset: one call, even before the request arrives, lets this answer and
    // later ones go.
    if (script_.waitForRelease) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {releaseFd_, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (fds[0].revents != 0) {
            return;
        }
    }
    // With MSG_NOSIGNAL a client that has left makes send fail instead of raising SIGPIPE, which
    // would by default end the test process.
    [[maybe_unused]] const ssize_t sent =
        ::send(connection, script_.answer.data(), script_.answer.size(), MSG_NOSIGNAL);
}

void LoopbackHttpServer::holdUntilClientLeaves(int connection) {
    char chunk[512];
    while (waitReadable(connection) && ::recv(connection, chunk, sizeof chunk, 0) > 0) {
    }
}

void LoopbackHttpServer::flood(int connection) {
    if (::send(connection, kFloodHeader.data(), kFloodHeader.size(), MSG_NOSIGNAL) < 0) {
        return;
    }
    const std::string chunk(kFloodChunk, 'x');
    // The total spans connections, so a second client gets only what the first left. With
    // floodBytes at 100000, full sends carry 65536 and then 34464 bytes.
    while (floodSent_.load() < script_.floodBytes) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {connection, POLLOUT, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        const std::size_t size = std::min(chunk.size(), script_.floodBytes - floodSent_.load());
        // Poll may report room for less than a chunk; without MSG_DONTWAIT send could block for
        // the rest, deaf to the stop signal.
        const ssize_t sent = ::send(connection, chunk.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (sent <= 0) {
            return;  // the client has gone
        }
        floodSent_ += static_cast<std::size_t>(sent);
    }
}

}  // namespace tessivane::testing
