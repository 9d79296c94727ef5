// The update URL, its two halves, the endpoint named by its host and the one
// request sent for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

inline constexpr std::string_view kUpdatePath = "/app/tessivane/Version.php";
inline constexpr std::uint16_t kHttpPort = 80;
// The request is built in 512-byte buffers; a longer one is never sent.
inline constexpr std::size_t kMaxRequestBytes = 511;

// "http://" + host + the path with v = the version text and m = 1. The host
// may carry ":port".
std::string buildUpdateUrl(std::string_view host);

struct SplitUrl {
    std::string host;
    std::string path;
    bool operator==(const SplitUrl&) const = default;
};

// Drops a leading "http://"; the host runs to the first "/", the path is the
// rest ("/" when there is none).
SplitUrl splitUrl(std::string_view url);

struct Endpoint {
    std::string name;
    std::uint16_t port = kHttpPort;
    bool operator==(const Endpoint&) const = default;
};

// "name" or "name:port". Only letters, digits, '.', '-' and '_' make a name
// (IPv4 literals included), so nothing from the settings can add a line or
// a header to the request. Port 1 to 65535.
std::optional<Endpoint> parseEndpoint(std::string_view host);

// "GET <path> HTTP/1.0\r\nHost: <host>\r\n\r\n" and no other header. Empty
// when the host is no endpoint, the path holds a space or a control byte, or
// the request would not fit its buffer.
std::optional<std::string> buildGetRequest(const SplitUrl& url);

}  // namespace tessivane
