// The controller's messages as the command line says them. They are written
// for the window's boxes, and some tell the user what to do in the window;
// here they become one line that says what to do instead.
#pragma once

#include <string>

namespace tessivane::cli {

std::string cliWording(const std::string& windowText);

}  // namespace tessivane::cli
