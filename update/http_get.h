// One HTTP/1.0 GET on a plain TCP connection, written on the sockets
// directly: the request line and a Host header, then everything the server
// sends until it closes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "update/deadline_socket.h"

namespace tessivane {

// The shown text is at most 1023 bytes and a header is small; a server that
// sends more than this is not read to its end.
inline constexpr std::size_t kMaxResponseBytes = 64 * 1024;

struct HttpLimits {
    WaitLimits wait;
    std::size_t maxResponseBytes = kMaxResponseBytes;
};

struct HttpResponse {
    std::string header;  // up to and including the blank line
    std::string body;
    bool operator==(const HttpResponse&) const = default;
};

// The header ends at the first CR LF CR LF, or, without one, at the first
// LF CR LF CR. Empty without either.
std::optional<HttpResponse> splitResponse(std::string_view raw);

// Empty when the URL's host is no endpoint or does not resolve, the
// connection fails, nothing comes back, the response has no header end or
// exceeds its limit. A receive error or the time limit ends the response
// where it stands, as the server closing would.
std::optional<HttpResponse> httpGet(std::string_view url, const HttpLimits& limits);

}  // namespace tessivane
