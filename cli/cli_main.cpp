// tessivane-cli: scripts the unit over the serial link without the window.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_session.h"
#include "controller/traffic_log_file.h"
#include "platform/guarded_main.h"
#include "platform/serial_port_lib.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"

namespace {

// Reads settings.ini when it exists; the command line never writes it.
tessivane::AppSettings storedSettings() {
    tessivane::AppSettings settings;
    if (auto appData = tessivane::appDataFolder()) {
        const auto path = tessivane::settingsFolderFor(*appData) / "settings.ini";
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            tessivane::readSettingsFile(settings, path);
        }
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessivane::cli;
    return tessivane::runGuarded(
        "tessivane-cli",
        [&] {
            const auto parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
            // One line, so that a script's log keeps the reason together;
            // --help has the rest.
            if (!parsed.options) {
                std::cerr << "tessivane-cli: " << parsed.error << "\n";
                return 2;
            }
            if (parsed.options->command == Command::Help) {
                std::cout << kUsage;
                return 0;
            }
            if (parsed.options->command == Command::Version) {
                std::cout << "tessivane-cli " << TESSIVANE_VERSION << "\n";
                return 0;
            }
            // Opened before the link: a log that cannot be written is
            // refused before anything reaches the unit.
            tessivane::TrafficLogFile::Opened traffic;
            if (parsed.options->trafficLogPath) {
                traffic = tessivane::TrafficLogFile::open(*parsed.options->trafficLogPath);
                if (!traffic.log) {
                    std::cerr << "tessivane-cli: " << traffic.error << "\n";
                    return 2;
                }
            }
            tessivane::LibSerialPort port;
            const auto settings = withSerialOverrides(storedSettings(), *parsed.options);
            return runCliCommand(*parsed.options, port, settings, std::cout, std::cerr, {},
                                 traffic.log.get());
        },
        std::cerr);
}
