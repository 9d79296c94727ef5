// Port names as the user writes them in settings.ini and the Preferences
// dialog, and the device paths and short names they stand for.
#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// The device path of a port name: a name is relative to /dev ("ttyUSB0",
// "pts/3"), an absolute path stays as it is, and "COMn" (any case, n >= 1) is
// /dev/ttyS(n-1). An empty name stays empty.
std::string devicePathForPortName(std::string_view name);

// Whether the name is a pseudo-terminal's own number ("pts/3"). Such a
// device never comes back: its number goes to whichever terminal is opened
// next, so only a stable link to it can be waited for.
bool isPseudoTerminalNumber(std::string_view name);

// The port as a one-line note names it: the device path without "/dev/"
// ("ttyUSB0", "serial/by-id/usb-..."), other paths whole.
std::string shortPortName(std::string_view name);

}  // namespace tessivane
