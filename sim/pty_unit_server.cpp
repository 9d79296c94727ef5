#include "sim/pty_unit_server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace tessivane::sim {

namespace {
using namespace std::chrono_literals;

constexpr auto kNobodyConnectedPause = 20ms;
constexpr auto kErrorPause = 200ms;
constexpr auto kHangUpLinger = 100ms;  // lets a reading client take the half dump first
constexpr std::size_t kReadBufferBytes = 4096;

std::string withoutDevPrefix(const std::string& path) {
    constexpr std::string_view prefix = "/dev/";
    return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}
}  // namespace

PtyUnitServer::PtyUnitServer(SimulatedUnit& unit, PtyUnitServerOptions options)
    : unit_(unit),
      options_(std::move(options)),
      pacer_(realTimeLinePacer(options_.bytesPerSecond)) {
    publishLine();
    thread_ = std::thread([this] { run(); });
}

PtyUnitServer::~PtyUnitServer() {
    stop();
    if (options_.linkPath.empty()) {
        return;
    }
    std::error_code error;
    if (std::filesystem::read_symlink(options_.linkPath, error) == slavePath()) {
        std::filesystem::remove(options_.linkPath, error);
    }
}

void PtyUnitServer::stop() {
    stop_.raise();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string PtyUnitServer::slavePath() const {
    std::lock_guard lock(pathMutex_);
    return slavePath_;
}

std::string PtyUnitServer::slaveName() const {
    return withoutDevPrefix(slavePath());
}

void PtyUnitServer::run() {
    std::vector<std::uint8_t> buffer(kReadBufferBytes);
    while (!stop_.raised()) {
        try {
            servePass(buffer);
        } catch (const std::exception& error) {
            // The unit stays on the line whatever happens; a test or the demo
            // sees the trouble on stderr and the server tries again.
            std::fprintf(stderr, "tessivane-unit-sim: %s\n", error.what());
            pause(kErrorPause);
        }
    }
}

void PtyUnitServer::servePass(std::vector<std::uint8_t>& buffer) {
    if (pty_.masterFd() < 0) {
        replaceLine();  // an earlier re-open failed
        return;
    }
    // A quiet line sleeps here until the client writes or stop() is called.
    pollfd watch[] = {{pty_.masterFd(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
    if (poll(watch, 2, -1) <= 0 || stop_.raised()) {
        return;  // a signal, or the end
    }
    if (watch[0].revents & POLLIN) {
        const ssize_t count = read(pty_.masterFd(), buffer.data(), buffer.size());
        if (count > 0) {
            answer({buffer.data(), static_cast<std::size_t>(count)});
            return;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
    }
    // Hang-up or EIO: no client has the slave open. Keep waiting for one.
    pause(kNobodyConnectedPause);
}

void PtyUnitServer::answer(std::span<const std::uint8_t> bytes) {
    const UnitReply reply = unit_.feed(bytes);
    const bool sent = pacer_.send(
        reply.bytes, [this](std::span<const std::uint8_t> chunk) { return writeChunk(chunk); });
    if (sent && reply.hangUp && !stop_.raised()) {
        pause(kHangUpLinger);
        replaceLine();
    }
}

bool PtyUnitServer::writeChunk(std::span<const std::uint8_t> chunk) {
    while (!chunk.empty()) {
        if (stop_.raised()) {
            return false;
        }
        const ssize_t count = write(pty_.masterFd(), chunk.data(), chunk.size());
        if (count > 0) {
            chunk = chunk.subspan(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;  // the client went away mid-reply
        }
        // The client is not reading: wait for room, unless nobody is there at all.
        pollfd watch[] = {{pty_.masterFd(), POLLOUT, 0}, {stop_.fd(), POLLIN, 0}};
        if (poll(watch, 2, -1) > 0 && (watch[0].revents & (POLLHUP | POLLERR))) {
            return false;
        }
    }
    return true;
}

void PtyUnitServer::replaceLine() {
    pty_.close();
    pty_ = PseudoTerminal();
    publishLine();
}

void PtyUnitServer::publishLine() {
    {
        std::lock_guard lock(pathMutex_);
        slavePath_ = pty_.slavePath();
    }
    if (!options_.linkPath.empty()) {
        pointLinkAt(options_.linkPath, pty_.slavePath());
    }
    ++linesOpened_;
}

// Ends early when stop() is called.
void PtyUnitServer::pause(std::chrono::milliseconds duration) const {
    pollfd watch{stop_.fd(), POLLIN, 0};
    poll(&watch, 1, static_cast<int>(duration.count()));
}

}  // namespace tessivane::sim
