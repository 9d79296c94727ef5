#include "platform/qt/x11_lost_connection.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// Xlib's internal header, after the C++ ones: it defines min and max as
// macros.
#include <X11/Xlibint.h>

namespace tessivane {
namespace {

std::mutex sparedMutex;
std::vector<Display*> spared;  // guarded by sparedMutex
std::atomic<XIOErrorHandler> passOn{nullptr};

bool isSpared(Display* display) {
    std::lock_guard lock(sparedMutex);
    return std::find(spared.begin(), spared.end(), display) != spared.end();
}

int spareOrPassOn(Display* display) {
    if (isSpared(display)) {
        return 0;
    }
    const XIOErrorHandler handler = passOn.load();
    return handler != nullptr ? handler(display) : _XDefaultIOError(display);
}

}  // namespace

void spareOnLostConnection(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { passOn = XSetIOErrorHandler(spareOrPassOn); });
    std::lock_guard lock(sparedMutex);
    spared.push_back(display);
}

void forgetSparedConnection(Display* display) {
    std::lock_guard lock(sparedMutex);
    spared.erase(std::remove(spared.begin(), spared.end(), display), spared.end());
}

// (flags is volatile there, which C++20 will not see compound-assigned.)
void markConnectionDead(Display* display) {
    display->flags = display->flags | XlibDisplayIOError;
}

}  // namespace tessivane
