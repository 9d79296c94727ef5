// Two front ends on one controller: the window's panel and the web remote
// both show the unit's screen and its stale note. The tee stands in for the
// first's screen and note targets and hands each image and note to both; the
// progress and the screen-update switch stay the first's.
#pragma once

#include <atomic>
#include <string>

#include "controller/controller_targets.h"

namespace tessivane {

class ScreenTee : public ScreenImageTarget, public StaleNoteTarget {
  public:
    // Either side's targets may be null; both must outlive the tee.
    ScreenTee(ControllerTargets first, ScreenImageTarget* secondScreen, StaleNoteTarget* secondNote)
        : first_(first), secondScreen_(secondScreen), secondNote_(secondNote) {}

    // The first's targets, with the screen and the note going through the tee.
    ControllerTargets targets() {
        ControllerTargets both = first_;
        both.screen = this;
        both.staleNote = this;
        return both;
    }

    // The busy mark is the first's, which draws it; without one the tee keeps it.
    bool exchangeBusy(bool busy) override {
        if (first_.screen != nullptr) {
            return first_.screen->exchangeBusy(busy);
        }
        return busy_.exchange(busy);
    }
    void installImage(ScreenImage image) override {
        if (secondScreen_ != nullptr) {
            secondScreen_->installImage(image);
        }
        if (first_.screen != nullptr) {
            first_.screen->installImage(std::move(image));
        } else {
            busy_.store(false);
        }
    }
    void showStaleNote(const std::string& note) override {
        if (first_.staleNote != nullptr) {
            first_.staleNote->showStaleNote(note);
        }
        if (secondNote_ != nullptr) {
            secondNote_->showStaleNote(note);
        }
    }

  private:
    ControllerTargets first_;
    ScreenImageTarget* secondScreen_;
    StaleNoteTarget* secondNote_;
    std::atomic<bool> busy_{false};
};

}  // namespace tessivane
