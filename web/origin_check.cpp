#include "web/origin_check.h"

namespace tessivane {

namespace {
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool isOwnOrigin(std::string_view origin, std::string_view host) {
    constexpr std::string_view kScheme = "http://";
    if (host.empty() || !origin.starts_with(kScheme)) {
        return false;
    }
    const std::string_view originHost = origin.substr(kScheme.size());
    if (originHost.size() != host.size()) {
        return false;
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        if (lowered(originHost[i]) != lowered(host[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace tessivane
