/*
 * Sorts a request by its path in a fixed order: prefix, token, method, then name. The order
 * matters, since the answers that tell paths or methods apart are given only after tokenMatches()
 * has accepted the token.
 */
#include "web/request_route.h"

#include <array>
#include <utility>

#include "web/web_token.h"

namespace tessivane {

namespace {
constexpr std::string_view kPrefix = "/r/";

// What follows "/r/TOKEN/", and the page file it names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPageFileNames{{
    {"", "index.html"},
    {"remote.js", "remote.js"},
    {"remote.css", "remote.css"},
    {"panel.png", "panel.png"},
}};
constexpr std::string_view kWebSocketName = "ws";
}  // namespace

Route routeRequest(std::string_view method, std::string_view target, std::string_view token) {
    // Without a "?" find() gives npos, and substr() then takes the whole target.
    const std::string_view path = target.substr(0, target.find('?'));
    if (!path.starts_with(kPrefix)) {
        return {RouteKind::Refused, {}};
    }
    const std::string_view afterPrefix = path.substr(kPrefix.size());
    const std::size_t slash = afterPrefix.find('/');
    // With no slash the whole rest is taken as the token, so "/r/TOKEN" is checked too before it
    // gets NotFound.
    if (!tokenMatches(afterPrefix.substr(0, slash), token)) {
        return {RouteKind::Refused, {}};
    }
    if (method != "GET" && method != "HEAD") {
        return {RouteKind::MethodNotAllowed, {}};
    }
    if (slash == std::string_view::npos) {
        return {RouteKind::NotFound, {}};  // "/r/TOKEN": the page is "/r/TOKEN/"
    }
    const std::string_view name = afterPrefix.substr(slash + 1);
    if (name == kWebSocketName) {
        return {RouteKind::WebSocket, {}};
    }
    for (const auto& [pathName, file] : kPageFileNames) {
        if (name == pathName) {
            // `file` views the constant table, not the request, so it stays valid after the target
            // is gone.
            return {RouteKind::PageFile, file};
        }
    }
    return {RouteKind::NotFound, {}};
}

}  // namespace tessivane
