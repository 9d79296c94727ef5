/*
 * Translates modes to words and back through one table, so the name of each listed mode reads back
 * as that mode.
 */
#include "web/web_remote_config.h"

#include <array>
#include <utility>

#include "protocol/ascii_case.h"

namespace tessivane {

namespace {
constexpr std::array<std::pair<WebRemoteMode, std::string_view>, 3> kModeNames{{
    {WebRemoteMode::Off, "off"},
    {WebRemoteMode::ThisComputer, "local"},
    {WebRemoteMode::LocalNetwork, "network"},
}};

}  // namespace

std::string_view webRemoteModeName(WebRemoteMode mode) {
    for (const auto& [each, name] : kModeNames) {
        if (each == mode) {
            return name;
        }
    }
    // Reached only by a value outside the table, such as a cast integer; the word reads back as
    // Off.
    return "off";
}

std::optional<WebRemoteMode> webRemoteModeFromName(std::string_view name) {
    for (const auto& [mode, each] : kModeNames) {
        if (equalsIgnoringAsciiCase(name, each)) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace tessivane
