// The command line of tessivane-remote.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// Adjacent literals join into one string, so each line carries its own newline. The parser also
// takes -h, which this text leaves out.
inline constexpr const char* kRemoteUsage =
    "usage: tessivane-remote [--demo | --help | --version]\n"
    "\n"
    "Remote control for the Eventide H8000: the unit's front panel with its\n"
    "mirrored screen. The link and display preferences are kept in settings.ini\n"
    "in the user's configuration folder.\n"
    "\n"
    "  --demo     run against a simulated unit on a pseudo-terminal, without\n"
    "             reading or writing any settings file\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// An empty command line leaves every flag false. The flags are independent: --demo with --version
// sets both, though the usage text shows them as alternatives.
struct RemoteOptions {
    bool demo = false;
    bool help = false;
    bool version = false;
};

struct RemoteParseResult {
    std::optional<RemoteOptions> options;
    std::string error;  // names the argument not understood; set when options is empty
};

RemoteParseResult parseRemoteOptions(const std::vector<std::string>& arguments);

}  // namespace tessivane
