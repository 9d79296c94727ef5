// The key areas: transparent controls over the keys of the panel picture.
// A press reaches the controller as a parameter change through the graphics
// object; a pressed area is highlighted. Only the GUI thread calls the hooks.
#pragma once

#include "platform/plug/icontrol.h"

namespace tessivane {

// Presses its key when the button goes down (a double click is a second
// press); highlighted while its value is 1.0, which also covers a hot-key
// shown on it.
class IInvisibleSwitchControl : public IControl {
  public:
    IInvisibleSwitchControl(int pressIndex, const IRect& rect);

    void onPress(int x, int y, MouseButton button) override;
    void onRelease(int x, int y) override;
    void draw(IDrawContext& context) override;
};

// Presses its key when the button comes up, unless the key has been held for
// kHoldFrames drawn frames: then it presses the hold variant at once and the
// release reports nothing. The highlight follows the hold, not the value.
class IInvisibleSwitchControlWithHold : public IControl {
  public:
    static constexpr int kHoldFrames = 25;

    IInvisibleSwitchControlWithHold(int pressIndex, int holdIndex, const IRect& rect);

    int pressIndex() const { return pressIndex_; }
    int holdIndex() const { return holdIndex_; }

    void onPress(int x, int y, MouseButton button) override;
    void onRelease(int x, int y) override;
    void onDoubleClick(int x, int y) override;
    void draw(IDrawContext& context) override;

  private:
    // Reports 1.0 then 0.0 under the current parameter index, leaving 0.0.
    void reportShortPress();
    void reportHold();

    int pressIndex_;
    int holdIndex_;
    int holdCounter_ = -1;  // frames drawn since the press; -1: not pressed
    bool pressPending_ = true;
};

}  // namespace tessivane
