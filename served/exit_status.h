// The exit statuses of tessivane-served. A service manager told to restart
// on failure tries a 1 again (a port in use may be free soon) but not a 2:
// settings that ask for what the service does not do stay so.
#pragma once

namespace tessivane::served {

inline constexpr int kExitCannot = 1;   // a file or a port the service cannot use
inline constexpr int kExitRefused = 2;  // a command line or settings it does not take

}  // namespace tessivane::served
