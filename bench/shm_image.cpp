/*
 * Sets up an image whose pixels lie in a segment that both this process and the X server attach,
 * then has the server copy parts of the root window into it. Construction either completes or
 * undoes its steps and throws; the display must stay open for the object's whole life.
 */
#include "bench/shm_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string>

#include "bench/tool_failure.h"

namespace tessivane::bench {

ShmImage::ShmImage(Display* display, int width, int height) : display_(display) {
    const int screen = DefaultScreen(display);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                             ZPixmap, nullptr, &segment_, width, height);
    if (image_ == nullptr) {
        throw ToolFailure("XShmCreateImage failed for " + std::to_string(width) + "x" +
                          std::to_string(height));
    }
    // Sized from the image, not from the width, since Xlib may pad its rows.
    segment_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
        IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image_);
        throw ToolFailure("no shared memory segment for the screen's pixels (shmget)");
    }
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    image_->data = segment_.shmaddr;
    segment_.readOnly = False;
    attached_ = XShmAttach(display, &segment_) != 0;
    // Makes the server handle the attach request before the segment is marked for removal below.
    XSync(display, False);
    // Marked for removal now, the segment goes away with the last detach
    // even when this tool is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    // The destructor does not run when a constructor throws, so the cleanup is done here.
    if (!attached_) {
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        throw ToolFailure("the X server would not attach our shared memory (XShmAttach)");
    }
}

ShmImage::~ShmImage() {
    XShmDetach(display_, &segment_);
    // Waits until the server has let go before this side unmaps the memory.
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;  // the segment is not XDestroyImage's to free
    XDestroyImage(image_);
}

bool ShmImage::readRoot(int x, int y) {
    return XShmGetImage(display_, DefaultRootWindow(display_), image_, x, y, AllPlanes) != 0;
}

}  // namespace tessivane::bench
