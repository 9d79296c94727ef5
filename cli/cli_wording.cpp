#include "cli/cli_wording.h"

#include <algorithm>
#include <string_view>

#include "controller/user_messages.h"

namespace tessivane::cli {

namespace {

struct Rewording {
    std::string_view window;
    std::string_view cli;
};

// A retry in the window is a double-click on its mirror; here it is the
// command run again.
constexpr Rewording kRewordings[] = {
    {kUnexpectedScreenData, "Unexpected screen data, run the command again to retry"},
    {kUnexpectedDataError, "Unexpected data error, run the command again to retry"},
};

}  // namespace

std::string cliWording(const std::string& windowText) {
    for (const Rewording& rewording : kRewordings) {
        if (windowText == rewording.window) {
            return std::string(rewording.cli);
        }
    }
    std::string line = windowText;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

}  // namespace tessivane::cli
