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

}  // namespace tessivane
