// One area's worth of the X server's pixels in memory shared with the
// server: XShmGetImage copies into it without a round of the pixels through
// the socket, so the screen can be read every half millisecond without the
// reading itself being what slows the program under test.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace tessivane::bench {

class ShmImage {
  public:
    // Throws ToolFailure when the server will not share memory with us.
    ShmImage(Display* display, int width, int height);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    // Fills the image from the root window at (x, y); false when the server
    // refused (the area not wholly on the screen, for one).
    bool readRoot(int x, int y);

    const XImage& image() const { return *image_; }

  private:
    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
};

}  // namespace tessivane::bench
