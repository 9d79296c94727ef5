/*
 * Works on an X screen through one Xlib connection: finds windows as they are mapped, copies
 * pixels and times the first change in an area. The constructor checks the extensions and
 * subscribes to map events. waitForMappedWindow takes events off the queue in order, while
 * waitForChange picks out only damage events from that same queue. Both grab and waitForChange
 * read through shared-memory images that imageOfSize keeps by size.
 */
#include "bench/x_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/shm_image.h"
#include "bench/tool_failure.h"

namespace tessivane::bench {

namespace {

// Xlib's own handler ends the process on any error; the tools want to say
// which of their requests the server refused, so errors are only noted and
// each request's result is looked at.
int noteError(Display*, XErrorEvent*) {
    return 0;
}

// A lost server leaves nothing to measure: one line, and out.
int serverGone(Display*) {
    std::fprintf(stderr, "bench: the connection to the X server was lost\n");
    std::_Exit(1);
}

// True when `image` holds the same pixels as `pixels`, byte for byte.
bool matches(const XImage& image, const Pixels& pixels) {
    // Both sides must have the same size and pixel format. Only rowBytes of each image row are
    // compared, since the server may pad a row up to bytes_per_line.
    const auto rowBytes = static_cast<std::size_t>(pixels.area.width * pixels.bytesPerPixel);
    for (int row = 0; row < pixels.area.height; ++row) {
        if (std::memcmp(pixels.bytes.data() + rowBytes * static_cast<std::size_t>(row),
                        image.data + static_cast<std::ptrdiff_t>(row) * image.bytes_per_line,
                        rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// On a 1280x1024 screen, an area at x = -10 and 100 wide becomes x = 0 and 90 wide. One at x =
// 1300 and 50 wide gives 1280 - 1300 = -20, which is raised to a width of 0, so callers test for
// zero only.
ScreenArea clipped(const ScreenArea& area, const ScreenArea& bounds) {
    const int left = std::max(area.x, bounds.x);
    const int top = std::max(area.y, bounds.y);
    const int right = std::min(area.x + area.width, bounds.x + bounds.width);
    const int bottom = std::min(area.y + area.height, bounds.y + bounds.height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace

Pixels Pixels::crop(const ScreenArea& inner) const {
    Pixels part{inner, bytesPerPixel, {}};
    const auto rowBytes = static_cast<std::size_t>(inner.width * bytesPerPixel);
    part.bytes.reserve(rowBytes * static_cast<std::size_t>(inner.height));
    for (int row = 0; row < inner.height; ++row) {
        // With 4-byte pixels and an area at (100, 50) that is 200 wide, an inner area at (110, 52)
        // starts at byte (2 * 200 + 10) * 4 = 1640.
        const auto from =
            bytes.begin() +
            static_cast<std::ptrdiff_t>(
                ((inner.y - area.y + row) * area.width + (inner.x - area.x)) * bytesPerPixel);
        part.bytes.insert(part.bytes.end(), from, from + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return part;
}

XScreen::XScreen() {
    XSetErrorHandler(noteError);
    XSetIOErrorHandler(serverGone);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        const char* name = std::getenv("DISPLAY");
        throw ToolFailure(std::string("cannot open the X display ") + (name ? name : "(unset)"));
    }
    // The destructor does not run when a constructor throws, so each failed check from here on
    // closes the display itself.
    if (!XShmQueryExtension(display_)) {
        XCloseDisplay(display_);
        throw ToolFailure("the X server has no MIT-SHM extension");
    }
    const int screen = DefaultScreen(display_);
    bounds_ = {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    if (DefaultDepth(display_, screen) < 24) {
        XCloseDisplay(display_);
        throw ToolFailure("the X screen must be 24 bits deep or more");
    }
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(display_, &damageEventBase_, &damageErrorBase)) {
        XCloseDisplay(display_);
        throw ToolFailure("the X server has no DAMAGE extension");
    }
    // Asks for map events of the root's direct children; the sync makes sure the server has
    // handled the request before the constructor returns.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

XScreen::~XScreen() {
    // The images were built on this connection; as members they would otherwise be destroyed after
    // it is closed.
    images_.clear();
    XCloseDisplay(display_);
}

void XScreen::forgetEvents() {
    // The round trip brings in what the server has sent so far, and True discards all queued
    // events, not just the maps.
    XSync(display_, True);
}

std::optional<MappedWindow> XScreen::waitForMappedWindow(Clock::time_point deadline,
                                                         const std::function<bool()>& keepWaiting) {
    // Qt's first map may be its small helper windows' or a popup's; a main
    // window is larger than any of those.
    constexpr int kSmallest = 64;
    for (;;) {
        // The queue is emptied before the deadline is looked at, so a map that has already arrived
        // still counts.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) {
                continue;
            }
            // A window destroyed since its map event yields an empty area here and fails the size
            // test.
            const ScreenArea area = windowArea(event.xmap.window);
            if (area.width >= kSmallest && area.height >= kSmallest) {
                return MappedWindow{event.xmap.window, area};
            }
        }
        if (Clock::now() >= deadline || !keepWaiting()) {
            return std::nullopt;
        }
        // Short enough that a program that died is noticed at once.
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&connection, 1, 10);
    }
}

ScreenArea XScreen::windowArea(WindowId window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) {
        return {};
    }
    // Without a window manager a top-level's parent is the root, so its
    // position is already in root coordinates.
    Window child = 0;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

ScreenArea XScreen::visiblePart(const ScreenArea& area) const {
    return clipped(area, bounds_);
}

ShmImage& XScreen::imageOfSize(int width, int height) {
    // A new size starts as a null pointer and is filled on first use; later reads of that size
    // reuse the image and overwrite its pixels.
    auto& image = images_[{width, height}];
    if (!image) {
        image = std::make_unique<ShmImage>(display_, width, height);
    }
    return *image;
}

Pixels XScreen::grab(const ScreenArea& wanted) {
    const ScreenArea area = visiblePart(wanted);
    if (area.width == 0 || area.height == 0) {
        throw ToolFailure("the area to read is off the screen");
    }
    ShmImage& shm = imageOfSize(area.width, area.height);
    if (!shm.readRoot(area.x, area.y)) {
        throw ToolFailure("the X server refused to hand over the screen's pixels");
    }
    const XImage& image = shm.image();
    // The result carries the clipped area, which can be smaller than the one asked for, so a later
    // crop must lie within this one.
    Pixels pixels{area, image.bits_per_pixel / 8, {}};
    const auto rowBytes = static_cast<std::size_t>(area.width * pixels.bytesPerPixel);
    pixels.bytes.resize(rowBytes * static_cast<std::size_t>(area.height));
    for (int row = 0; row < area.height; ++row) {
        std::memcpy(pixels.bytes.data() + rowBytes * static_cast<std::size_t>(row),
                    image.data + static_cast<std::ptrdiff_t>(row) * image.bytes_per_line, rowBytes);
    }
    return pixels;
}

// The damage is created before the first read, so no drawing falls between
// the read and the watch. Other events stay queued for whoever waits on them.
std::optional<Clock::time_point> XScreen::waitForChange(const Pixels& before,
                                                        std::chrono::milliseconds quiet,
                                                        Clock::time_point deadline) {
    const ScreenArea& area = before.area;
    if (area.width == 0 || area.height == 0) {
        throw ToolFailure("the area to watch is off the screen");
    }
    ShmImage& shm = imageOfSize(area.width, area.height);
    // At this report level an event comes only when the damage turns from empty to non-empty, so
    // it has to be subtracted before another can come.
    const Damage damage =
        XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
    std::optional<Clock::time_point> changed;
    for (;;) {
        // Subtracting comes before the read: drawing that lands later raises a new event, whereas
        // the other order could clear the report of a change the read had missed.
        XDamageSubtract(display_, damage, 0, 0);
        if (!shm.readRoot(area.x, area.y)) {
            XDamageDestroy(display_, damage);
            throw ToolFailure("the X server refused to hand over the screen's pixels");
        }
        const auto read = Clock::now();
        // Compared before the deadline is tested, so a difference found by the last read is still
        // reported.
        if (!matches(shm.image(), before)) {
            changed = read;
            break;
        }
        if (read >= deadline) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - read);
        // The cast drops part milliseconds and the added 1 makes up for it: with quiet at 200 ms
        // and 35.7 ms left, the wait is 36 ms, just past the deadline.
        const int waitMs = static_cast<int>(std::min(quiet, left).count()) + 1;
        XEvent event;
        bool reported = false;
        while (!reported) {
            while (XCheckTypedEvent(display_, damageEventBase_ + XDamageNotify, &event)) {
                reported = true;
            }
            if (reported) {
                break;
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            if (::poll(&connection, 1, waitMs) <= 0) {
                break;
            }
            // Moves what arrived on the connection into Xlib's queue, where the check above looks
            // for damage events and leaves the rest.
            XEventsQueued(display_, QueuedAfterReading);
        }
    }
    XDamageDestroy(display_, damage);
    XFlush(display_);
    return changed;
}

}  // namespace tessivane::bench
