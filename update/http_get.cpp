/*
 * Makes one GET and gives back the answer as header and body, or nothing. httpGet refuses a bad
 * URL before it touches the network, then resolves, connects, sends and reads under the same
 * limits, so one deadline spans all these steps. What was read is split only after reading has
 * ended.
 */
#include "update/http_get.h"

#include <array>

#include "update/ipv4_resolve.h"
#include "update/update_url.h"

namespace tessivane {

namespace {

constexpr std::size_t kReceiveChunk = 512;

// Everything until the peer closes or a receive fails; empty once the limit
// is passed.
std::optional<std::string> receiveAll(DeadlineSocket& socket, std::size_t limit) {
    std::string raw;
    std::array<char, kReceiveChunk> chunk;
    for (;;) {
        const ssize_t got = socket.receive(chunk.data(), chunk.size());
        // A close and a failed receive end alike: the bytes that have arrived are kept.
        if (got <= 0) {
            return raw;
        }
        // Tested before appending, so `raw` never outgrows the limit; exactly `limit` bytes still
        // pass.
        if (raw.size() + static_cast<std::size_t>(got) > limit) {
            return std::nullopt;
        }
        raw.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace

std::optional<HttpResponse> splitResponse(std::string_view raw) {
    std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        end = raw.find("\n\r\n\r");
    }
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Both terminators are four bytes long and stay with the header.
    end += 4;
    return HttpResponse{std::string(raw.substr(0, end)), std::string(raw.substr(end))};
}

std::optional<HttpResponse> httpGet(std::string_view url, const HttpLimits& limits) {
    const SplitUrl parts = splitUrl(url);
    const auto request = buildGetRequest(parts);
    const auto endpoint = parseEndpoint(parts.host);
    if (!request || !endpoint) {
        return std::nullopt;
    }
    const auto address = resolveIpv4(endpoint->name, limits.wait);
    if (!address) {
        return std::nullopt;
    }
    DeadlineSocket socket(limits.wait);
    if (!socket.connect(*address, endpoint->port) || !socket.sendAll(*request)) {
        return std::nullopt;
    }
    const auto raw = receiveAll(socket, limits.maxResponseBytes);
    if (!raw || raw->empty()) {
        return std::nullopt;
    }
    return splitResponse(*raw);
}

}  // namespace tessivane
