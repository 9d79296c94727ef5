// A browser's side of the web remote for tests, on Beast as a client: plain
// HTTP requests, WebSockets and bare connections, each from a chosen loopback
// address and each wait bounded. Only web_client.cpp includes Beast.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessivane::testing {

using std::chrono::milliseconds;
inline constexpr milliseconds kClientWait{10000};

struct HttpAnswer {
    int status = 0;                              // 0: no answer came
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool closedAfter = false;  // waitForClose: the server closed the connection after it

    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

struct HttpRequest {
    std::string method = "GET";
    std::string target;
    std::map<std::string, std::string> headers;  // besides Host
    std::string body;
    bool waitForClose = false;
};

// One request on a connection of its own.
HttpAnswer httpRequest(std::uint16_t port, const HttpRequest& request);
inline HttpAnswer httpGet(std::uint16_t port, const std::string& target) {
    return httpRequest(port, {"GET", target, {}, {}, false});
}

struct WebSocketOptions {
    std::string target;
    // "http://127.0.0.1:PORT" when empty; nothing is sent when absent.
    std::optional<std::string> origin = std::string();
    std::string sourceAddress = "127.0.0.1";
    int receiveBuffer = 0;  // SO_RCVBUF before connecting; 0: the system's
};

struct WebSocketMessage {
    bool text = true;
    std::string data;
};

class WebSocketClient {
  public:
    // Connects and shakes hands; empty when the server refused, with its
    // status (0 when it only closed) in `status`.
    static std::unique_ptr<WebSocketClient> connect(std::uint16_t port,
                                                    const WebSocketOptions& options,
                                                    int* status = nullptr);
    ~WebSocketClient();

    // False when the connection is gone.
    bool sendText(const std::string& text);
    // The next message; nothing when none came in time or the connection ended.
    std::optional<WebSocketMessage> receive(milliseconds limit = kClientWait);
    // Reads until the server ends the connection: true when it did in time.
    bool endsWithin(milliseconds limit = kClientWait);
    // A ping answered: the server has handled every message sent before it.
    bool pingAnswered(milliseconds limit = kClientWait);

    struct Impl;
    explicit WebSocketClient(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

// A TCP connection that sends only what it is told to.
class BareConnection {
  public:
    // Empty when the connect itself failed.
    static std::unique_ptr<BareConnection> connect(std::uint16_t port,
                                                   const std::string& sourceAddress = "127.0.0.1",
                                                   const std::string& destination = "127.0.0.1");
    ~BareConnection();

    bool send(const std::string& bytes);
    // Reads until the server closes: what came, or nothing when it stayed open.
    std::optional<std::string> readUntilClosed(milliseconds limit = kClientWait);

    struct Impl;
    explicit BareConnection(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessivane::testing
