/*
 * Parses the arguments from left to right into options, or into an error text for the first one it
 * cannot take. Flags may come in any order and combination; a repeated --log-traffic keeps the
 * last file.
 */
#include "app/startup/remote_options.h"

#include "platform/shown_argument.h"

namespace tessivane {

// Expects the list without the program's name, which would be refused as an unexpected argument.
RemoteParseResult parseRemoteOptions(const std::vector<std::string>& arguments) {
    RemoteOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--log-traffic") {
            if (i + 1 == arguments.size()) {
                return {std::nullopt, "--log-traffic needs a file"};
            }
            // Takes the next argument whatever it looks like: "--log-traffic --demo" logs to a
            // file named --demo and leaves the demo off.
            options.trafficLogPath = arguments[++i];
        } else if (argument == "--demo") {
            options.demo = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            const char* what =
                argument.starts_with('-') ? "unknown option: " : "unexpected argument: ";
            return {std::nullopt, what + shownArgument(argument)};
        }
    }
    return {options, {}};
}

}  // namespace tessivane
