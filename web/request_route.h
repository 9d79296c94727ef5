// Where a request goes, decided before anything is served: every path lies
// under /r/TOKEN/, and only a handful of names exist there. Nothing maps a
// path onto a file, so no spelling of ".." reaches anything.
#pragma once

#include <string_view>

namespace tessivane {

enum class RouteKind {
    Refused,           // no token or a wrong one: 403, and the connection closes
    MethodNotAllowed,  // the right token, but neither GET nor HEAD: 405
    PageFile,          // one of the page's files, named by `file`
    WebSocket,         // /r/TOKEN/ws
    NotFound,          // the right token and any other path: 404
};

struct Route {
    RouteKind kind = RouteKind::Refused;
    std::string_view file;  // PageFile: "index.html", "remote.js", "remote.css", "panel.png"
};

// `target` is the request target as it came ("/r/TOKEN/remote.js?v=2"); a
// query is ignored. The token is checked first, in constant time, so a
// stranger learns nothing about the paths, the methods or the token.
Route routeRequest(std::string_view method, std::string_view target, std::string_view token);

}  // namespace tessivane
