// One run of tessivane-cli: opens the link, runs the command on a controller
// and reports the outcome as an exit status.
#pragma once

#include <chrono>
#include <ostream>

#include "cli/cli_options.h"
#include "controller/app_settings.h"
#include "controller/traffic_log.h"
#include "platform/serial_port.h"

namespace tessivane::cli {

// How long a command waits for the unit's screen. The whole wait is bounded,
// whatever the unit sends: at most screenTimeout, or reRequestAnswerTime
// after the last of reRequests requests, whichever ends later.
struct CliLimits {
    // No screen within this time of the command's screen request fails the
    // command.
    std::chrono::milliseconds screenTimeout{5000};
    // Requests the controller may repeat after a short reply; later ones are
    // not sent.
    int reRequests = 2;
    // A repeated request comes late (after the worker's read of the short
    // reply has timed out); its answer still gets this long. A whole dump
    // takes 0.4 s at the unit's line rate.
    std::chrono::milliseconds reRequestAnswerTime{2000};
};

// Serial fields of `settings` overridden by the command line's flags.
AppSettings withSerialOverrides(AppSettings settings, const CliOptions& options);

// `traffic`, when given, hears of the link and of every message on it.
int runCliCommand(const CliOptions& options, SerialPort& port, const AppSettings& settings,
                  std::ostream& out, std::ostream& err, CliLimits limits = {},
                  TrafficLog* traffic = nullptr);

}  // namespace tessivane::cli
