// How the web remote serves: where it listens, the secret its link carries,
// and the bounds it holds every browser to.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

// Off listens on nothing; ThisComputer on 127.0.0.1 only; LocalNetwork on
// every interface of the machine.
enum class WebRemoteMode { Off, ThisComputer, LocalNetwork };

inline constexpr std::uint16_t kDefaultWebRemotePort = 8765;

// The settings.ini spellings: "off", "local", "network".
std::string_view webRemoteModeName(WebRemoteMode mode);
// Any case; nothing for another word.
std::optional<WebRemoteMode> webRemoteModeFromName(std::string_view name);

// What one browser, and all of them together, may take. The defaults are the
// program's; tests set smaller ones.
struct WebRemoteLimits {
    std::size_t connections = 8;  // open at once, from every address
    std::size_t connectionsPerAddress = 4;
    std::size_t requestHeaderBytes = 8192;      // the request line and headers together
    std::size_t messageBytes = 64;              // one WebSocket message from a browser
    std::chrono::milliseconds httpIdle{10000};  // a connection with no request
    std::chrono::milliseconds handshakeTimeout{5000};
    std::chrono::milliseconds socketIdle{30000};  // a WebSocket that answers no ping
    // Key messages from one browser: a burst of this many, then this many a
    // second; more are dropped. A person taps ten or so a second at most.
    int pressBurst = 20;
    int pressesPerSecond = 20;
};

struct WebRemoteConfig {
    WebRemoteMode mode = WebRemoteMode::Off;
    std::uint16_t port = kDefaultWebRemotePort;  // 0: any free port (tests)
    std::string token;                           // 32 lowercase hex digits
    WebRemoteLimits limits;

    bool operator==(const WebRemoteConfig& other) const {
        return mode == other.mode && port == other.port && token == other.token;
    }
};

}  // namespace tessivane
