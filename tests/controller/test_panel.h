// Stand-in targets that record what the controller hands them.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/tessivane_controller.h"

namespace tessivane::testing {

class RecordingDisplay : public ScreenImageTarget, public StaleNoteTarget {
  public:
    bool exchangeBusy(bool busy) override { return busy_.exchange(busy); }
    void installImage(ScreenImage image) override {
        std::lock_guard<std::mutex> lock(mutex_);
        installs_.push_back(std::move(image));
        busy_.store(false);
    }
    std::vector<ScreenImage> installs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return installs_;
    }
    std::size_t installCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return installs_.size();
    }
    void showStaleNote(const std::string& note) override {
        std::lock_guard<std::mutex> lock(mutex_);
        notes_.push_back(note);
    }
    // Every note shown, "" where one was taken back.
    std::vector<std::string> notes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return notes_;
    }
    bool busy() const { return busy_.load(); }

  private:
    std::atomic<bool> busy_{false};
    mutable std::mutex mutex_;
    std::vector<ScreenImage> installs_;
    std::vector<std::string> notes_;
};

class RecordingProgress : public ProgressTarget {
  public:
    void setProgress(int percent) override {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(percent);
    }
    std::vector<int> values() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<int> values_;
};

class SwitchControl : public ScreenUpdateSwitch {
  public:
    bool isScreenUpdateOn() const override { return on.load(); }
    // Switches as the checkbox does, telling the controller.
    void set(bool value) {
        on.store(value);
        if (controller != nullptr) {
            controller->screenUpdateSwitched();
        }
    }
    std::atomic<bool> on{true};
    TessivaneController* controller = nullptr;
};

// The targets a test's controller reports to. `display`, `progress` and
// `checkbox` point into it, as the fixtures have always named them.
struct TestPanel {
    RecordingDisplay displayTarget;
    RecordingProgress progressTarget;
    SwitchControl checkboxTarget;
    RecordingDisplay* display = &displayTarget;
    RecordingProgress* progress = &progressTarget;
    SwitchControl* checkbox = &checkboxTarget;

    ControllerTargets targets() {
        ControllerTargets targets;
        targets.screen = display;
        targets.staleNote = display;
        targets.progress = progress;
        targets.screenSwitch = checkbox;
        return targets;
    }
    // The switch tells this controller when it is flipped.
    void attach(TessivaneController& controller) { checkbox->controller = &controller; }
};

}  // namespace tessivane::testing
