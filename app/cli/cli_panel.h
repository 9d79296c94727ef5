// The command line's stand-in for the panel: it keeps the latest screen image
// and holds the screen-update switch.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "controller/tessivane_controller.h"
#include "platform/plug/icontrol.h"

namespace tessivane::cli {

class CapturedScreen : public IControl, public ScreenImageTarget {
  public:
    CapturedScreen() : IControl({3, 337, 395, 435}) {}
    bool exchangeBusy(bool busy) override { return busy_.exchange(busy); }
    void installImage(ScreenImage image) override;
    int installCount() const { return installs_.load(); }
    std::optional<ScreenImage> latest() const;

  private:
    std::atomic<bool> busy_{false};
    std::atomic<int> installs_{0};
    mutable std::mutex mutex_;
    std::optional<ScreenImage> image_;
};

class ScreenSwitch : public IControl, public ScreenUpdateSwitch {
  public:
    ScreenSwitch() : IControl({11, 312, 21, 322}) {}
    bool isScreenUpdateOn() const override { return on_.load(); }
    // The controller's listener is set at construction, before any set().
    void setSwitchedListener(std::function<void()> listener) override {
        listener_ = std::move(listener);
    }
    void set(bool on) {
        on_.store(on);
        if (listener_) {
            listener_();
        }
    }

  private:
    std::atomic<bool> on_{false};
    std::function<void()> listener_;
};

class CliPanel {
  public:
    PanelBuilder builder();
    // Valid while the controller that built the panel lives.
    CapturedScreen& screen() const { return *screen_; }
    ScreenSwitch& screenSwitch() const { return *switch_; }

  private:
    CapturedScreen* screen_ = nullptr;
    ScreenSwitch* switch_ = nullptr;
};

}  // namespace tessivane::cli
