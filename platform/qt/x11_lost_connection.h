// Xlib connections that may lose their server without taking the program
// along. Xlib's answer to a broken connection is the process-wide I/O error
// handler (Xlib's own, or the one Qt installs for its connection), which
// exits before the connection's own exit handler is ever asked.
#pragma once

#include <X11/Xlib.h>

namespace tessivane {

// From now on a broken `display` only makes the Xlib call in flight return;
// its exit handler (XSetIOErrorExitHandler) hears of it. Every other
// connection still goes to the handler installed before.
void spareOnLostConnection(Display* display);
// After XCloseDisplay.
void forgetSparedConnection(Display* display);

// A connection whose server is known to be gone: Xlib says no further word
// to it, so XCloseDisplay, which would sync first, only frees the memory.
void markConnectionDead(Display* display);

}  // namespace tessivane
