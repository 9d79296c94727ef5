// An Xlib connection whose server is gone: Xlib takes any further word with
// the server (XCloseDisplay syncs) for a new I/O error, and the I/O error
// handler Qt or Xlib installs ends the program. Marked dead, the connection
// closes without a word, and only its memory is freed.
#pragma once

#include <X11/Xlib.h>

namespace tessivane {

void markDisplayDead(Display* display);

}  // namespace tessivane
