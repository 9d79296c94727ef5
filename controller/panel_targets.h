// What the controller needs of the panel's controls. The panel (gui/) builds
// the controls; the controller reaches them through their control indices and
// these interfaces, from its worker threads.
#pragma once

#include <functional>
#include <string>

#include "controller/screen_image.h"

namespace tessivane {

// The mirrored LCD.
class ScreenImageTarget {
  public:
    virtual ~ScreenImageTarget() = default;
    // Sets or clears the busy mark by atomic exchange; returns the old mark.
    virtual bool exchangeBusy(bool busy) = 0;
    // Takes the image over, rescales it and clears the busy mark and the note.
    virtual void installImage(ScreenImage image) = 0;
    // Says over the mirror, dimmed, why it may no longer match the unit
    // ("no answer from ttyUSB0"); an empty note takes that back. Any thread.
    virtual void showStaleNote(const std::string& note) { (void)note; }
};

// The download progress bar.
class ProgressTarget {
  public:
    virtual ~ProgressTarget() = default;
    virtual void setProgress(int percent) = 0;
};

// The screen-update checkbox: the master switch of the screen mirror.
class ScreenUpdateSwitch {
  public:
    virtual ~ScreenUpdateSwitch() = default;
    virtual bool isScreenUpdateOn() const = 0;
    // Called on the switching thread after every change of the switch.
    virtual void setSwitchedListener(std::function<void()> listener) = 0;
};

struct PanelIndices {
    int screenDisplay = -1;
    int displayCheckbox = -1;
    int progressBar = -1;
};

}  // namespace tessivane
