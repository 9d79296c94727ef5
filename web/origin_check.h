// A WebSocket is the page's own only when the browser says it comes from the
// page's address: another site's script, even on this machine, is refused.
#pragma once

#include <string_view>

namespace tessivane {

// True when `origin` is "http://" followed by `host` (the request's Host
// header). The host is compared ignoring case, as browsers lower-case it in
// the origin; everything else must match exactly. A missing origin or host
// is refused.
bool isOwnOrigin(std::string_view origin, std::string_view host);

}  // namespace tessivane
