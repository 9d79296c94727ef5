/*
 * Turns the command line into flags by exact match, so the order of the options and any repeats
 * make no difference. The first unknown argument ends the parse with nullopt, and flags set before
 * it are dropped.
 */
#include "app/remote_options.h"

namespace tessivane {

std::optional<RemoteOptions> parseRemoteOptions(const std::vector<std::string>& arguments) {
    RemoteOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--demo") {
            options.demo = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace tessivane
