// Pointer input through the XTest extension: to the X server and to the
// client under the pointer it is what a mouse does.
#pragma once

#include "bench/x_screen.h"

namespace tessivane::bench {

class FakePointer {
  public:
    // Throws ToolFailure when the server has no XTEST.
    explicit FakePointer(XScreen& screen);

    // Moves the pointer and waits until the server has done so.
    void moveTo(int x, int y);
    // The first button, handed to the server without waiting for it. The
    // press returns when it was handed over: taken just before the flush, so
    // the tool being put off the processor can only lengthen what is timed
    // from it, never shorten it.
    Clock::time_point press();
    void release();

  private:
    _XDisplay* display_;
};

}  // namespace tessivane::bench
