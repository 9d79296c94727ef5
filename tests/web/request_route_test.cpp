// Where each request target goes: only the right token, in full, opens
// anything, and under it only the page's own names exist.
#include <gtest/gtest.h>

#include <string>

#include "web/origin_check.h"
#include "web/request_route.h"

namespace tessivane::testing {
namespace {

// Thirty-two lower-case hex digits. The near misses in the table below differ from it in one
// digit, in case or in length.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

// Builds a target below the right token: "ws" gives "/r/", the token, then "/ws". An empty rest
// ends at the slash after the token, which is the target of the page itself.
std::string under(std::string_view rest) {
    return "/r/" + std::string(kToken) + "/" + std::string(rest);
}

// The rows fix the order of the decisions as well as their results: first the token, then the
// method, then the name. So PUT on "ws" is MethodNotAllowed under the right token, while POST
// under a wrong one is Refused and does not learn that the method was wrong too.
TEST(RequestRoute, EveryTargetGoesWhereItShould) {
    struct Case {
        std::string method;
        std::string target;
        RouteKind kind;
        // Empty for every kind but PageFile, and compared for every row, so a refusal that still
        // named a file would fail.
        std::string_view file;
        const char* why;
    };
    // Ends in "e" where the right token ends in "f". GET and POST both use it, and both must give
    // the same refusal.
    const std::string offByOne = "/r/0123456789abcdef0123456789abcdee/";
    const Case cases[] = {
        {"GET", under(""), RouteKind::PageFile, "index.html", "the page"},
        {"GET", under("remote.js"), RouteKind::PageFile, "remote.js", ""},
        {"GET", under("remote.css"), RouteKind::PageFile, "remote.css", ""},
        {"GET", under("panel.png"), RouteKind::PageFile, "panel.png", ""},
        {"HEAD", under("panel.png"), RouteKind::PageFile, "panel.png", "HEAD is served too"},
        {"GET", under("ws"), RouteKind::WebSocket, "", ""},
        {"GET", under("?v=2"), RouteKind::PageFile, "index.html", "a query is ignored"},
        {"GET", under("remote.js?x=/../"), RouteKind::PageFile, "remote.js", ""},
        {"GET", under("ws?token=1"), RouteKind::WebSocket, "", ""},
        {"GET", under("index.html"), RouteKind::NotFound, "", "the page has one name"},
        {"GET", under("remote.js/"), RouteKind::NotFound, "", ""},
        {"GET", under("REMOTE.JS"), RouteKind::NotFound, "", "names are exact"},
        {"GET", under("../x"), RouteKind::NotFound, "", "no file is behind a path"},
        {"GET", under("%2e%2e/%2e%2e/etc/passwd"), RouteKind::NotFound, "", "not decoded"},
        {"GET", under("x/../remote.js"), RouteKind::NotFound, "", "dots are not resolved"},
        {"GET", under("ws/"), RouteKind::NotFound, "", ""},
        {"GET", "/r/" + std::string(kToken), RouteKind::NotFound, "", "no slash after the token"},
        {"POST", under(""), RouteKind::MethodNotAllowed, "", ""},
        {"PUT", under("ws"), RouteKind::MethodNotAllowed, "", ""},
        {"get", under(""), RouteKind::MethodNotAllowed, "", "methods are case-sensitive"},
        {"GET", offByOne, RouteKind::Refused, "", "the last digit off"},
        {"GET", "/r/1123456789abcdef0123456789abcdef/", RouteKind::Refused, "", "the first off"},
        {"GET", "/r/0123456789ABCDEF0123456789ABCDEF/", RouteKind::Refused, "", "upper case"},
        {"GET", "/r/0123456789abcdef0123456789abcde/", RouteKind::Refused, "", "one digit short"},
        {"GET", "/r/0123456789abcdef0123456789abcdef0/", RouteKind::Refused, "", "one too many"},
        {"GET", "/r//", RouteKind::Refused, "", "empty token"},
        {"GET", "/r/", RouteKind::Refused, "", ""},
        {"GET", "/", RouteKind::Refused, "", ""},
        {"GET", "", RouteKind::Refused, "", ""},
        {"GET", "/remote.js", RouteKind::Refused, "", ""},
        {"GET", "/r/?" + std::string(kToken) + "/", RouteKind::Refused, "", "token in the query"},
        {"GET", "/r/../r/" + std::string(kToken) + "/", RouteKind::Refused, "", ""},
        {"GET", "//r/" + std::string(kToken) + "/", RouteKind::Refused, "", ""},
        {"GET", "http://host/r/" + std::string(kToken) + "/", RouteKind::Refused, "",
         "absolute form"},
        {"POST", offByOne, RouteKind::Refused, "", "the token before the method"},
        {"GET", "/r/%30123456789abcdef0123456789abcdef/", RouteKind::Refused, "", "no decoding"},
    };
    for (const Case& c : cases) {
        const Route route = routeRequest(c.method, c.target, kToken);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(route.kind, c.kind) << c.method << " " << c.target << " " << c.why;
        EXPECT_EQ(route.file, c.file) << c.method << " " << c.target;
    }
}

// The empty part between the slashes of "/r//" equals an empty configured token, so a plain
// comparison would let it in. Both the page and the WebSocket must stay refused when no token is
// set.
TEST(RequestRoute, AnEmptyTokenOpensNothing) {
    EXPECT_EQ(routeRequest("GET", "/r//", "").kind, RouteKind::Refused);
    EXPECT_EQ(routeRequest("GET", "/r//ws", "").kind, RouteKind::Refused);
}

TEST(OriginCheck, OnlyThePagesOwnOriginIsAccepted) {
    struct Case {
        std::string_view origin;
        std::string_view host;
        bool own;
        const char* why;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8765", "127.0.0.1:8765", true, ""},
        {"http://studio.local:8765", "Studio.Local:8765", true, "hosts ignore case"},
        {"http://STUDIO.local", "studio.local", true, ""},
        {"http://127.0.0.1:8766", "127.0.0.1:8765", false, "another port"},
        {"http://127.0.0.1", "127.0.0.1:8765", false, "no port"},
        {"https://127.0.0.1:8765", "127.0.0.1:8765", false, "another scheme"},
        {"HTTP://127.0.0.1:8765", "127.0.0.1:8765", false, "the scheme is exact"},
        {"http://evil.example", "127.0.0.1:8765", false, ""},
        {"http://127.0.0.1:8765.evil.example", "127.0.0.1:8765", false, "a longer host"},
        {"http://127.0.0.1:8765/", "127.0.0.1:8765", false, "a path"},
        {"http://127.0.0.1:876", "127.0.0.1:8765", false, "a shorter host"},
        {"null", "127.0.0.1:8765", false, "an opaque origin"},
        {"", "127.0.0.1:8765", false, "missing"},
        {"http://", "", false, "no host"},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        // The quotes keep an empty origin or host visible in the message of a failing row.
        EXPECT_EQ(isOwnOrigin(c.origin, c.host), c.own)
            << "'" << c.origin << "' for '" << c.host << "' " << c.why;
    }
}

}  // namespace
}  // namespace tessivane::testing
