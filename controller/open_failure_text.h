// What follows the line "Failed to open serial port!": the cause in plain
// words, naming the port as the user wrote it. Most causes are one line; the
// lack of permission adds the command that grants it on lines of their own.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tessivane {

// From what the open threw; a failure of unknown kind keeps its own text.
std::string openFailureCause(std::string_view portName, const std::exception& error);
// For an open that threw nothing but left the port closed.
std::string openFailureCause(std::string_view portName);

// The second line of a box about a send that failed: the port and what went
// wrong, in the words a user searches for ("no such device", "in use",
// "permission denied").
std::string sendFailureCause(std::string_view portName, const std::exception& error);
// The same for a port that is not open: `openFailure` is why its last open
// failed, when that is known.
std::string closedPortCause(std::string_view portName, std::string_view openFailure);

}  // namespace tessivane
