#include "served/served_options.h"

#include <cstddef>

#include "cli/bounded_number.h"
#include "platform/shown_argument.h"

namespace tessivane::served {

const char* const kServedUsage =
    "usage: tessivane-served [--mode local|network] [--port N] [--log-traffic FILE]\n"
    "       tessivane-served --demo [--mode local|network] [--port N] [--log-traffic FILE]\n"
    "       tessivane-served --print-link [--mode local|network] [--port N]\n"
    "       tessivane-served --help | --version\n"
    "\n"
    "Serves the web remote of the Eventide H8000 without a window: browsers that\n"
    "have the link press the unit's keys and see its screen. The unit's serial\n"
    "link and the [webremote] section come from settings.ini in the user's\n"
    "configuration folder; a link secret is made and saved there when it has none.\n"
    "\n"
    "  --mode local|network  listen on 127.0.0.1 only, or on every interface\n"
    "                        (default: [webremote] mode in settings.ini)\n"
    "  --port N              listen on port N, 1 to 65535 (default: [webremote]\n"
    "                        port, else 8765)\n"
    "  --demo                serve a simulated unit on a pseudo-terminal, with a new\n"
    "                        secret and no settings file; the link is the first\n"
    "                        line printed\n"
    "  --log-traffic FILE    append a line to FILE for every message to and from\n"
    "                        the unit and every browser connection\n"
    "  --print-link          print the link browsers open, and exit\n"
    "  --help                show this text\n"
    "  --version             show the program's name and version\n";

namespace {

bool looksLikeOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

struct Parser {
    const std::vector<std::string>& args;
    std::size_t next = 0;
    ServedOptions options;
    std::string error;

    bool takeValue(const std::string& flag, std::string& into) {
        if (next >= args.size()) {
            error = flag + " needs a value";
            return false;
        }
        into = args[next++];
        return true;
    }

    bool takeMode(const std::string& flag) {
        std::string value;
        if (!takeValue(flag, value)) {
            return false;
        }
        const auto mode = webRemoteModeFromName(value);
        if (!mode || *mode == WebRemoteMode::Off) {
            error = flag + " needs local or network, not " + shownArgument(value);
            return false;
        }
        options.mode = mode;
        return true;
    }

    // Plain digits only; 0 asks the system for any free port, which the
    // tests use and settings.ini cannot hold.
    bool takePort(const std::string& flag) {
        std::string value;
        if (!takeValue(flag, value)) {
            return false;
        }
        const auto port = cli::boundedNumber(value, 0, 65535);
        if (!port) {
            error = flag + " needs a whole number from 1 to 65535, not " + shownArgument(value);
            return false;
        }
        options.port = static_cast<std::uint16_t>(*port);
        return true;
    }

    bool takeTrafficLog(const std::string& flag) {
        std::string value;
        if (!takeValue(flag, value)) {
            return false;
        }
        options.trafficLogPath = value;
        return true;
    }

    bool checkTogether(bool printLink) {
        if (printLink && options.demo) {
            error = "--print-link and --demo do not go together: the demo prints its own link";
        } else if (printLink && options.port == 0) {
            error = "--print-link needs a port that a browser can open, not 0";
        } else if (printLink) {
            options.command = ServedCommand::PrintLink;
        }
        return error.empty();
    }

    bool run() {
        bool printLink = false;
        while (next < args.size()) {
            const std::string word = args[next++];
            // Read in order, as getopt would: what follows either of these
            // is not looked at.
            if (word == "--help" || word == "-h") {
                options.command = ServedCommand::Help;
                return true;
            }
            if (word == "--version") {
                options.command = ServedCommand::Version;
                return true;
            }
            bool taken = true;
            if (word == "--mode") {
                taken = takeMode(word);
            } else if (word == "--port") {
                taken = takePort(word);
            } else if (word == "--log-traffic") {
                taken = takeTrafficLog(word);
            } else if (word == "--demo") {
                options.demo = true;
            } else if (word == "--print-link") {
                printLink = true;
            } else {
                error = (looksLikeOption(word) ? "unknown option: " : "unexpected argument: ") +
                        shownArgument(word);
                taken = false;
            }
            if (!taken) {
                return false;
            }
        }
        return checkTogether(printLink);
    }
};

}  // namespace

ServedParseResult parseServedCommandLine(const std::vector<std::string>& arguments) {
    Parser parser{arguments, 0, {}, {}};
    if (parser.run()) {
        return {parser.options, {}};
    }
    return {std::nullopt, parser.error};
}

}  // namespace tessivane::served
