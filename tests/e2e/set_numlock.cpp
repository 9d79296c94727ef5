// set_numlock on|off: locks or unlocks NumLock on the X display, so that the
// keypad's keys give digits (or navigation keys) whatever state it started in.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
        std::fprintf(stderr, "usage: set_numlock on|off\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "set_numlock: cannot open the display\n");
        return 1;
    }
    const unsigned int mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    const bool on = std::strcmp(argv[1], "on") == 0;
    const Bool done = XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(display, False);
    XCloseDisplay(display);
    return done && mask != 0 ? 0 : 1;
}
