// The X server as the user sees it: its pixels read back through XShm, and
// the top-level windows as they are mapped. Every wait has a deadline, so a
// program that never shows itself ends the wait instead of the tool hanging.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Xlib stays out of this header: its macros (Always, None) would rename
// enumerators of the program's own headers in the tools that use both.
struct _XDisplay;

namespace tessivane::bench {

class ShmImage;
using WindowId = unsigned long;  // an X window's XID

using Clock = std::chrono::steady_clock;

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A copy of an area's pixels, rows packed without the server's padding.
struct Pixels {
    ScreenArea area;
    int bytesPerPixel = 0;
    std::vector<std::uint8_t> bytes;

    // The pixels under `inner`, which must lie within `area`.
    Pixels crop(const ScreenArea& inner) const;
};

struct MappedWindow {
    WindowId id = 0;
    ScreenArea area;
};

class XScreen {
  public:
    // The display $DISPLAY names, with MIT-SHM; throws ToolFailure otherwise.
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    _XDisplay* display() const { return display_; }
    ScreenArea bounds() const { return bounds_; }

    // Forgets the maps seen so far: call before starting the program whose
    // window waitForMappedWindow is then to report.
    void forgetEvents();
    // The next top-level window mapped that is not an override-redirect
    // popup; nothing once `deadline` passes or `keepWaiting` says no.
    std::optional<MappedWindow> waitForMappedWindow(Clock::time_point deadline,
                                                    const std::function<bool()>& keepWaiting);
    // Where the window is now, in root coordinates.
    ScreenArea windowArea(WindowId window) const;
    // What of `area` lies on the screen.
    ScreenArea visiblePart(const ScreenArea& area) const;

    // The pixels of `area` clipped to the screen; throws ToolFailure when the
    // server refuses them.
    Pixels grab(const ScreenArea& area);
    // Reads `before.area` each time the server reports drawing on the
    // screen (XDamage), until it differs from `before`: the time of the read
    // that first saw the difference, or nothing by `deadline`. The tool
    // sleeps in between, so it takes no processor from the program it
    // watches; as a safeguard it also reads after `quiet` without a report.
    std::optional<Clock::time_point> waitForChange(const Pixels& before,
                                                   std::chrono::milliseconds quiet,
                                                   Clock::time_point deadline);

  private:
    ShmImage& imageOfSize(int width, int height);
    _XDisplay* display_ = nullptr;
    int damageEventBase_ = 0;
    ScreenArea bounds_;
    std::map<std::pair<int, int>, std::unique_ptr<ShmImage>> images_;
};

}  // namespace tessivane::bench
