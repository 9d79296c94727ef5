/*
 * Checks the endpoint and the network before a request is sent, then trims the body to the text to
 * show; a failed step gives an empty string.
 */
#include "update/version_text.h"

#include "update/http_get.h"
#include "update/update_url.h"

namespace tessivane {

namespace {

constexpr std::string_view kVersionMark = "V:";
constexpr std::size_t kDroppedBytes = 3;

std::string_view upToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

std::string versionTextFromBody(std::string_view body) {
    if (body.size() < kMinShownBytes || body.size() > kMaxShownBytes ||
        upToZero(body).find(kVersionMark) == std::string_view::npos ||
        body.size() <= kDroppedBytes) {
        return {};
    }
    // The cut comes before the search for a zero, so "V:", a zero and "abc" give "abc".
    return std::string(upToZero(body.substr(kDroppedBytes)));
}

std::string fetchVersionText(std::string_view url, const FetchOptions& options) {
    const auto endpoint = parseEndpoint(splitUrl(url).host);
    if (!endpoint || !networkAllowsCheck(endpoint->name, options.listInterfaces())) {
        return {};
    }
    // The deadline is a fixed moment, set after the interfaces are listed.
    const HttpLimits limits{{std::chrono::steady_clock::now() + options.timeLimit, options.stopFd}};
    const auto response = httpGet(url, limits);
    if (!response) {
        return {};
    }
    return versionTextFromBody(response->body);
}

}  // namespace tessivane
