#include "web/origin_check.h"

#include "protocol/ascii_case.h"

namespace tessivane {

bool isOwnOrigin(std::string_view origin, std::string_view host) {
    constexpr std::string_view kScheme = "http://";
    if (host.empty() || !origin.starts_with(kScheme)) {
        return false;
    }
    return equalsIgnoringAsciiCase(origin.substr(kScheme.size()), host);
}

}  // namespace tessivane
