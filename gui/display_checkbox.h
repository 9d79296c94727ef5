// The screen-update checkbox at the bottom-left of the panel picture: the
// master switch of the screen mirror. Off, the GUI shrinks to the picture.
#pragma once

#include <atomic>
#include <functional>

#include "controller/controller_targets.h"
#include "platform/plug/icontrol.h"

namespace tessivane {

class IGraphics;

class DisplayScreenCheckbox : public IControl, public ScreenUpdateSwitch {
  public:
    DisplayScreenCheckbox();

    // Any thread.
    bool isScreenUpdateOn() const override { return checked_.load(); }

    // GUI thread: switches, resizes the GUI to show or hide the display, then
    // calls the hook (menu check mark, re-applying the GUI scale).
    void setScreenUpdate(bool on);
    void setScreenUpdateHook(std::function<void(bool)> hook) { hook_ = std::move(hook); }
    // The controller's word that the switch changed: it wakes its serial worker.
    void setSwitchedListener(std::function<void()> listener) {
        switchedListener_ = std::move(listener);
    }

    // The box in GUI pixels at the current scale.
    const IRect& box() const { return box_; }

    void onPress(int x, int y, MouseButton button) override;
    void draw(IDrawContext& context) override;
    void onScale(double scale) override;

  private:
    void resizeGui(IGraphics& gui, int baseHeight);

    std::atomic<bool> checked_{true};
    double scale_ = 1.0;
    IRect box_;
    std::function<void(bool)> hook_;
    std::function<void()> switchedListener_;
};

}  // namespace tessivane
