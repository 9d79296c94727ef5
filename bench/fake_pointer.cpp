/*
 * Plays a mouse by queuing XTest requests on the connection taken from the XScreen, and reports
 * when a press was handed over.
 */
#include "bench/fake_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "bench/tool_failure.h"

namespace tessivane::bench {

FakePointer::FakePointer(XScreen& screen) : display_(screen.display()) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        throw ToolFailure("the X server has no XTEST extension");
    }
}

void FakePointer::moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // Waits for the server to process the motion, so a later press falls at the new place.
    XSync(display_, False);
}

Clock::time_point FakePointer::press() {
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    // The request normally still sits in Xlib's buffer here.
    const auto handedOver = Clock::now();
    XFlush(display_);
    return handedOver;
}

void FakePointer::release() {
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XFlush(display_);
}

}  // namespace tessivane::bench
