// The command line of tessivane-remote.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// Has to be kept in step with parseRemoteOptions() by hand, as nothing ties the two together. The
// short form -h is accepted but not listed.
inline constexpr const char* kRemoteUsage =
    "usage: tessivane-remote [--demo] [--log-traffic FILE]\n"
    "       tessivane-remote --help | --version\n"
    "\n"
    "Remote control for the Eventide H8000: the unit's front panel with its\n"
    "mirrored screen. The link and display preferences are kept in settings.ini\n"
    "in the user's configuration folder.\n"
    "\n"
    "  --demo              run against a simulated unit on a pseudo-terminal,\n"
    "                      without reading or writing any settings file\n"
    "  --log-traffic FILE  append a line to FILE for every message to and from\n"
    "                      the unit\n"
    "  --help              show this text\n"
    "  --version           show the version\n";

// The defaults are what an empty command line gives: no flag set and no traffic log.
struct RemoteOptions {
    bool demo = false;
    bool help = false;
    bool version = false;
    // Holds a value only after --log-traffic. The text is stored as typed, without a check that
    // the file can be opened.
    std::optional<std::string> trafficLogPath;
};

// Test `options` to tell success from failure: a successful parse leaves `error` empty.
struct RemoteParseResult {
    std::optional<RemoteOptions> options;
    std::string error;  // names the argument not understood; set when options is empty
};

// Stops at the first argument it refuses, so `error` speaks of one problem even when there are
// several.
RemoteParseResult parseRemoteOptions(const std::vector<std::string>& arguments);

}  // namespace tessivane
