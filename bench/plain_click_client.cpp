// The yardstick for a click's way to the unit: the plainest Xlib client that
// does the remote's job for a click. A window of the panel's size at the top
// left of the screen; a press of the first button on a key area writes that
// key's message to the serial port, with no toolkit and no thread between.
// usage: plain_click_client SERIAL_DEVICE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "gui/panel_layout.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"

// Xlib after the program's headers: its macros (Always, None) would rename
// the key table's enumerators.
#include <X11/Xlib.h>

namespace {

bool writeAll(int fd, const tessivane::KeyMessage& message) {
    std::size_t written = 0;
    while (written < message.size()) {
        const ssize_t now = ::write(fd, message.data() + written, message.size() - written);
        if (now < 0 && errno != EINTR) {
            return false;
        }
        written += now > 0 ? static_cast<std::size_t>(now) : 0;
    }
    return true;
}

// The key area under (x, y), if any.
const tessivane::KeyArea* keyAreaAt(int x, int y) {
    for (const tessivane::KeyArea& area : tessivane::kKeyAreas) {
        if (area.rect.contains(x, y)) {
            return &area;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessivane;
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_click_client SERIAL_DEVICE\n");
        return 2;
    }
    const int port = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port < 0) {
        std::fprintf(stderr, "plain_click_client: cannot open %s\n", argv[1]);
        return 1;
    }
    termios line{};
    ::tcgetattr(port, &line);
    ::cfmakeraw(&line);
    ::tcsetattr(port, TCSANOW, &line);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "plain_click_client: could not connect to display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kGuiWidth, kGuiHeight, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "plain click client");
    XSelectInput(display, window, ButtonPressMask);
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ButtonPress || event.xbutton.button != Button1) {
            continue;
        }
        if (const KeyArea* area = keyAreaAt(event.xbutton.x, event.xbutton.y)) {
            if (!writeAll(port, buildKeyMessage(kKeyTable[area->pressIndex].word))) {
                std::fprintf(stderr, "plain_click_client: cannot write to %s\n", argv[1]);
                return 1;
            }
        }
    }
}
