// Key presses anywhere on the X display, for hot-keys that act while another
// program is in front: XInput 2 raw key events selected on the root window,
// read on a thread of its own that sleeps in poll() until the display or the
// stop signal has something. A held key gives one raw press.
#pragma once

#include <memory>
#include <string>

#include "platform/keyboard_state.h"

namespace tessivane {

class X11RawKeySource {
  public:
    // Connects to $DISPLAY. Null when there is no X display, or it lacks
    // XInput 2.2 (or XKB); `why` (when given) then says which, in one line.
    static std::unique_ptr<X11RawKeySource> start(KeySink& sink, std::string* why = nullptr);
    // Stops and joins the thread, then releases every key it held down.
    ~X11RawKeySource();

    X11RawKeySource(const X11RawKeySource&) = delete;
    X11RawKeySource& operator=(const X11RawKeySource&) = delete;

  private:
    struct Impl;
    explicit X11RawKeySource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessivane
