/*
 * Fetches the server's text for the running version and passes it on only if its length is within
 * the shown limits.
 */
#include "update/update_check.h"

#include "update/update_url.h"

namespace tessivane {

std::optional<std::string> checkForUpdates(std::string_view host, const FetchOptions& options) {
    std::string text = fetchVersionText(buildUpdateUrl(host), options);
    if (text.size() < kMinShownBytes || text.size() > kMaxShownBytes) {
        return std::nullopt;
    }
    return text;
}

}  // namespace tessivane
