// tessivane-served: the web remote without a window, for a small computer in
// the rack beside the unit. It serves the page on the unit's serial link
// until SIGTERM or SIGINT.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "controller/traffic_log_file.h"
#include "platform/guarded_main.h"
#include "platform/serial_port_lib.h"
#include "platform/settings_folder.h"
#include "served/exit_status.h"
#include "served/quit_signals.h"
#include "served/served_options.h"
#include "served/served_service.h"
#include "served/served_settings.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "web/web_link.h"
#include "web/web_token.h"

namespace {

using namespace tessivane;
using namespace tessivane::served;

int refuse(const Refusal& refusal) {
    std::cerr << "tessivane-served: " << refusal.line << std::endl;
    return refusal.status;
}

// The simulated unit on a pseudo-terminal, with settings in memory only and
// a secret made for this run.
int serveDemo(const ServedOptions& options, TrafficLog* traffic, const QuitSignals& quit) {
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit);
    AppSettings settings;
    settings.mode = "SERIAL";
    settings.serialPort = server.slaveName();
    WebRemoteConfig web;
    web.mode = options.mode.value_or(WebRemoteMode::ThisComputer);
    web.port = options.port.value_or(kDefaultWebRemotePort);
    web.token = newWebToken();
    LibSerialPort port;
    const int status = runService({port, settings, web, traffic, true}, std::cout, std::cerr,
                                  [&quit] { quit.wait(); });
    server.stop();
    return status;
}

int serve(const ServedOptions& options, TrafficLog* traffic, const QuitSignals& quit) {
    SettingsRead read = readStoredSettings(appDataFolder());
    if (!read.stored) {
        return refuse(read.refusal);
    }
    StoredSettings& stored = *read.stored;
    WebChoice choice = chooseWebRemote(stored.settings, options);
    if (!choice.config) {
        return refuse(choice.refusal);
    }
    WebRemoteConfig& web = *choice.config;
    // The link needs no unit: an admin asks for it before the unit is cabled.
    if (options.command != ServedCommand::PrintLink) {
        if (const auto refused = unservedLink(stored.settings)) {
            return refuse(*refused);
        }
    }
    if (const auto refused = ensureStoredToken(stored, web)) {
        return refuse(*refused);
    }
    if (options.command == ServedCommand::PrintLink) {
        std::cout << webRemoteLink(webLinkHost(web.mode), web.port, web.token) << std::endl;
        return 0;
    }
    LibSerialPort port;
    return runService({port, stored.settings, web, traffic, false}, std::cout, std::cerr,
                      [&quit] { quit.wait(); });
}

}  // namespace

int main(int argc, char** argv) {
    return runGuarded(
        "tessivane-served",
        [&] {
            // Before any thread starts, so that every thread inherits the block.
            const QuitSignals quit;
            const auto parsed =
                parseServedCommandLine(std::vector<std::string>(argv + 1, argv + argc));
            if (!parsed.options) {
                std::cerr << "tessivane-served: " << parsed.error << "\n";
                return kExitRefused;
            }
            const ServedOptions& options = *parsed.options;
            if (options.command == ServedCommand::Help) {
                std::cout << kServedUsage;
                return 0;
            }
            if (options.command == ServedCommand::Version) {
                std::cout << "tessivane-served " << TESSIVANE_VERSION << "\n";
                return 0;
            }
            // Opened before the link: a log that cannot be written is refused
            // before anything reaches the unit.
            TrafficLogFile::Opened traffic;
            if (options.trafficLogPath && options.command == ServedCommand::Serve) {
                traffic = TrafficLogFile::open(*options.trafficLogPath);
                if (!traffic.log) {
                    std::cerr << "tessivane-served: " << traffic.error << "\n";
                    return kExitRefused;
                }
            }
            return options.demo ? serveDemo(options, traffic.log.get(), quit)
                                : serve(options, traffic.log.get(), quit);
        },
        std::cerr);
}
