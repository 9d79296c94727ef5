#include "web/web_remote_config.h"

#include <array>
#include <utility>

namespace tessivane {

namespace {
constexpr std::array<std::pair<WebRemoteMode, std::string_view>, 3> kModeNames{{
    {WebRemoteMode::Off, "off"},
    {WebRemoteMode::ThisComputer, "local"},
    {WebRemoteMode::LocalNetwork, "network"},
}};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::string_view webRemoteModeName(WebRemoteMode mode) {
    for (const auto& [each, name] : kModeNames) {
        if (each == mode) {
            return name;
        }
    }
    return "off";
}

std::optional<WebRemoteMode> webRemoteModeFromName(std::string_view name) {
    for (const auto& [mode, each] : kModeNames) {
        if (equalIgnoringCase(name, each)) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace tessivane
