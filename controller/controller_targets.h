// Where the controller reports what it learns of the unit. A front end (the
// window's panel, the command line, a page) implements the targets it shows;
// a target left null is not told. The controller calls them from its worker
// threads: every method must hand its work on and return without waiting.
#pragma once

#include <string>

#include "controller/screen_image.h"

namespace tessivane {

// The mirrored LCD.
class ScreenImageTarget {
  public:
    virtual ~ScreenImageTarget() = default;
    // Sets or clears the busy mark by atomic exchange; returns the old mark.
    virtual bool exchangeBusy(bool busy) = 0;
    // Takes the image over and clears the busy mark (and a stale note).
    virtual void installImage(ScreenImage image) = 0;
};

// Why the mirror may no longer match the unit ("no answer from ttyUSB0"); an
// empty note takes that back.
class StaleNoteTarget {
  public:
    virtual ~StaleNoteTarget() = default;
    virtual void showStaleNote(const std::string& note) = 0;
};

// How much of a screen dump has arrived.
class ProgressTarget {
  public:
    virtual ~ProgressTarget() = default;
    // 1..99 while a dump arrives; 0 when none does.
    virtual void setProgress(int percent) = 0;
};

// The master switch of the screen mirror. Whoever flips it tells the
// controller (screenUpdateSwitched).
class ScreenUpdateSwitch {
  public:
    virtual ~ScreenUpdateSwitch() = default;
    virtual bool isScreenUpdateOn() const = 0;
};

struct ControllerTargets {
    ScreenImageTarget* screen = nullptr;
    StaleNoteTarget* staleNote = nullptr;
    ProgressTarget* progress = nullptr;
    ScreenUpdateSwitch* screenSwitch = nullptr;  // null: always on
};

}  // namespace tessivane
