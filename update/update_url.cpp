/*
 * Turns a host setting into the text of a request by string work alone. buildUpdateUrl makes the
 * URL, splitUrl cuts it in two without checking either half, and buildGetRequest joins them again
 * once parseEndpoint accepts the host. Input that is refused gives an empty optional, never a
 * partial result.
 */
#include "update/update_url.h"

#include <algorithm>
#include <charconv>

#include "update/app_version.h"

namespace tessivane {

namespace {

constexpr std::string_view kScheme = "http://";

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Bytes that would end the request line or split it.
bool isPathChar(char c) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be refused without
    // the cast; here they pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit without an error, so only the end check refuses
    // "80x"; 65536 fits the unsigned and is left to the range check.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string buildUpdateUrl(std::string_view host) {
    return std::string(kScheme) + std::string(host) + std::string(kUpdatePath) +
           "?v=" + kVersionText + "&m=1";
}

SplitUrl splitUrl(std::string_view url) {
    if (url.starts_with(kScheme)) {
        url.remove_prefix(kScheme.size());
    }
    const std::size_t slash = url.find('/');
    if (slash == std::string_view::npos) {
        return {std::string(url), "/"};
    }
    return {std::string(url.substr(0, slash)), std::string(url.substr(slash))};
}

std::optional<Endpoint> parseEndpoint(std::string_view host) {
    const std::size_t colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameChar)) {
        return std::nullopt;
    }
    Endpoint endpoint{std::string(name)};
    if (colon != std::string_view::npos) {
        // A colon promises a port: "name:" passes empty text and is refused, not given the
        // default.
        const auto port = parsePort(host.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        endpoint.port = *port;
    }
    return endpoint;
}

std::optional<std::string> buildGetRequest(const SplitUrl& url) {
    if (!parseEndpoint(url.host) || !std::all_of(url.path.begin(), url.path.end(), isPathChar)) {
        return std::nullopt;
    }
    std::string request = "GET " + url.path + " HTTP/1.0\r\nHost: " + url.host + "\r\n\r\n";
    if (request.size() > kMaxRequestBytes) {
        return std::nullopt;
    }
    return request;
}

}  // namespace tessivane
