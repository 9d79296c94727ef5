// One run of tessivane-cli: opens the link, runs the command on a controller
// and reports the outcome as an exit status.
#pragma once

#include <chrono>
#include <ostream>

#include "app/cli/cli_options.h"
#include "controller/app_settings.h"
#include "platform/serial_port.h"

namespace tessivane::cli {

struct CliLimits {
    // A unit that sends no screen within this time of the last request is silent.
    std::chrono::milliseconds screenTimeout{5000};
};

// Serial fields of `settings` overridden by the command line's flags.
AppSettings withSerialOverrides(AppSettings settings, const CliOptions& options);

int runCliCommand(const CliOptions& options, SerialPort& port, const AppSettings& settings,
                  std::ostream& out, std::ostream& err, CliLimits limits = {});

}  // namespace tessivane::cli
