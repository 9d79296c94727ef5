// A panel of stand-in controls that record what the controller hands them.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/tessivane_controller.h"
#include "platform/plug/icontrol.h"

namespace tessivane::testing {

class RecordingDisplay : public IControl, public ScreenImageTarget {
  public:
    RecordingDisplay() : IControl({3, 337, 395, 435}) {}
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

class RecordingProgress : public IControl, public ProgressTarget {
  public:
    RecordingProgress() : IControl({290, 315, 390, 320}) {}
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

class SwitchControl : public IControl, public ScreenUpdateSwitch {
  public:
    SwitchControl() : IControl({11, 312, 21, 322}) {}
    bool isScreenUpdateOn() const override { return on.load(); }
    void setSwitchedListener(std::function<void()> listener) override {
        listener_ = std::move(listener);
    }
    // Switches as the checkbox does, telling the controller.
    void set(bool value) {
        on.store(value);
        if (listener_) {
            listener_();
        }
    }
    std::atomic<bool> on{true};

  private:
    std::function<void()> listener_;
};

struct TestPanel {
    RecordingDisplay* display = nullptr;
    RecordingProgress* progress = nullptr;
    SwitchControl* checkbox = nullptr;

    PanelBuilder builder() {
        return [this](TessivaneController&, IGraphics& graphics) {
            auto displayControl = std::make_unique<RecordingDisplay>();
            auto checkboxControl = std::make_unique<SwitchControl>();
            auto progressControl = std::make_unique<RecordingProgress>();
            display = displayControl.get();
            checkbox = checkboxControl.get();
            progress = progressControl.get();
            PanelIndices indices;
            indices.screenDisplay = graphics.attachControl(std::move(displayControl));
            indices.displayCheckbox = graphics.attachControl(std::move(checkboxControl));
            indices.progressBar = graphics.attachControl(std::move(progressControl));
            return indices;
        };
    }
};

}  // namespace tessivane::testing
