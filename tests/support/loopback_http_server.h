// A scripted HTTP server on 127.0.0.1 for the update check's tests: a
// listening socket on a port of the system's choosing and one thread that
// serves each connection the way the test asked, recording the requests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessivane::testing {

class LoopbackHttpServer {
  public:
    enum class Behaviour {
        Answer,  // send `answer`, then close
        Hold,    // read the request, then say nothing until the client gives up
        Flood,   // a header, then `floodBytes` body bytes (or until the client leaves)
    };
    struct Script {
        Behaviour behaviour = Behaviour::Answer;
        std::string answer;
        std::size_t floodBytes = 0;
        // Answer only once release() has been called.
        bool waitForRelease = false;
    };

    static Script answers(std::string bytes, bool waitForRelease = false) {
        return {Behaviour::Answer, std::move(bytes), 0, waitForRelease};
    }
    static Script holds() { return {Behaviour::Hold, {}, 0, false}; }
    static Script floods(std::size_t bytes) { return {Behaviour::Flood, {}, bytes, false}; }

    explicit LoopbackHttpServer(Script script);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "127.0.0.1:port", as the update host setting holds it.
    std::string host() const;
    std::uint16_t port() const { return port_; }

    // Blocks until `count` requests have come in full; false when the server
    // stopped first.
    bool waitForRequests(std::size_t count = 1);
    std::vector<std::string> requests() const;
    void release();
    // Body bytes the flood got into the connection before the client left.
    std::size_t floodBytesSent() const { return floodSent_.load(); }

  private:
    void serve();
    void serveConnection(int connection);
    bool readRequest(int connection);
    bool waitReadable(int fd, int other = -1);
    void answer(int connection);
    void flood(int connection);
    void holdUntilClientLeaves(int connection);

    Script script_;
    std::uint16_t port_ = 0;  // before listenFd_, which sets it
    int listenFd_ = -1;
    int stopFd_ = -1;
    int releaseFd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable requestCame_;
    std::vector<std::string> requests_;  // guarded by mutex_
    bool stopped_ = false;               // guarded by mutex_
    std::atomic<std::size_t> floodSent_{0};
    std::thread thread_;
};

}  // namespace tessivane::testing
