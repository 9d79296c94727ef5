// What a browser's bytes meet before anything is served or pressed: the
// route of a request target with its token, the WebSocket's origin check and
// the parsing of the page's messages. The input is five lines: method,
// target, Origin, Host and one message. Whatever they hold, nothing passes
// without the right token, the page's own origin or a message in its one
// spelling.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "web/browser_message.h"
#include "web/origin_check.h"
#include "web/request_route.h"

namespace {

// Fixed rather than made per run, so that an input can spell a path that gets through and a saved
// input gives the same result when run again.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

// Splits at the first count - 1 newlines; the last part keeps the rest, further newlines included.
// The views point into text and own nothing.
std::vector<std::string_view> lines(std::string_view text, std::size_t count) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    // Short input is padded with empty views, so the caller may index every part: "GET\n/x" with
    // count 5 gives "GET", "/x" and three empty ones.
    parts.resize(count);
    return parts;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Tests one direction only: a refusal is accepted unexamined, so a valid request wrongly refused
// goes unnoticed here.
void checkRoute(std::string_view method, std::string_view target) {
    using namespace tessivane;
    const Route route = routeRequest(method, target, kToken);
    if (route.kind == RouteKind::Refused) {
        return;
    }
    // Without a '?', find gives npos and substr keeps the whole target.
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string prefix = "/r/" + std::string(kToken);
    // The token must end the path or be followed by '/', so a longer word that merely begins with
    // it does not count.
    fuzz::check(
        path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/'),
        "a request without the token was let through");
    if (route.kind == RouteKind::PageFile || route.kind == RouteKind::WebSocket) {
        fuzz::check(method == "GET" || method == "HEAD",
                    "a method other than GET or HEAD is served");
        const std::string_view name = path.substr(prefix.size());
        const bool known = name == "/" || name == "/remote.js" || name == "/remote.css" ||
                           name == "/panel.png" || name == "/ws";
        fuzz::check(known, "a path outside the page's files is served");
    }
}

void checkOrigin(std::string_view origin, std::string_view host) {
    if (!tessivane::isOwnOrigin(origin, host)) {
        return;
    }
    tessivane::fuzz::check(
        !host.empty() && origin.starts_with("http://") && equalIgnoringCase(origin.substr(7), host),
        "a foreign origin was taken for the page's own");
}

void checkMessage(std::string_view text) {
    using namespace tessivane;
    const BrowserMessage message = parseBrowserMessage(text);
    switch (message.kind) {
        case BrowserMessage::Kind::Press:
            // Rebuilding the text from the parsed key catches lenient parsing: "press 07" read as
            // key 7 fails, since only "press 7" comes back.
            fuzz::check(isPanelKey(message.key) && text == "press " + std::to_string(message.key),
                        "a press was read from something else than its one spelling");
            break;
        case BrowserMessage::Kind::Program: {
            // The number stays text, so leading zeros survive the comparison. Emptiness needs its
            // own test, as the loop below would pass an empty number.
            bool digits = !message.number.empty() && message.number.size() <= 8;
            for (const char c : message.number) {
                digits = digits && c >= '0' && c <= '9';
            }
            fuzz::check(digits && text == "program " + message.number,
                        "a program number was read from something else than digits");
            break;
        }
        case BrowserMessage::Kind::Refused:
            fuzz::check(!message.why.empty(), "a refusal without a reason for the trace");
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(input), size);
    const auto parts = lines(text, 5);
    checkRoute(parts[0], parts[1]);
    checkOrigin(parts[2], parts[3]);
    checkMessage(parts[4]);
    return 0;
}
