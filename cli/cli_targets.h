// What the command line shows of the unit: it keeps the latest screen image
// and holds the screen-update switch. No panel is built.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "controller/controller_targets.h"

namespace tessivane::cli {

class CapturedScreen : public ScreenImageTarget {
  public:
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

class ScreenSwitch : public ScreenUpdateSwitch {
  public:
    bool isScreenUpdateOn() const override { return on_.load(); }
    void set(bool on) { on_.store(on); }

  private:
    std::atomic<bool> on_{false};
};

struct CliTargets {
    CapturedScreen screen;
    ScreenSwitch screenSwitch;

    ControllerTargets targets() {
        ControllerTargets targets;
        targets.screen = &screen;
        targets.screenSwitch = &screenSwitch;
        return targets;
    }
};

}  // namespace tessivane::cli
