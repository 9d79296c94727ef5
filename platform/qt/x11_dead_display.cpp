#include "platform/qt/x11_dead_display.h"

// Xlib's internal header, on its own here: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace tessivane {

// (flags is volatile there, which C++20 will not see compound-assigned.)
void markDisplayDead(Display* display) {
    display->flags = display->flags | XlibDisplayIOError;
}

}  // namespace tessivane
