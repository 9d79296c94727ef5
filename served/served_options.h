// The command line of tessivane-served.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web/web_remote_config.h"

namespace tessivane::served {

enum class ServedCommand { Serve, PrintLink, Help, Version };

struct ServedOptions {
    ServedCommand command = ServedCommand::Serve;
    // Overrides of settings.ini's [webremote]; never written to the file.
    // The mode is never Off: a service that serves nothing has no use.
    std::optional<WebRemoteMode> mode;
    // 0 (any free port) only from here, for tests: settings.ini holds 1 to 65535.
    std::optional<std::uint16_t> port;
    bool demo = false;
    std::optional<std::string> trafficLogPath;
};

struct ServedParseResult {
    std::optional<ServedOptions> options;
    std::string error;  // one line naming what was wrong; set when options is empty
};

ServedParseResult parseServedCommandLine(const std::vector<std::string>& arguments);

extern const char* const kServedUsage;

}  // namespace tessivane::served
