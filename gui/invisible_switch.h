// The key areas: transparent controls over the keys of the panel picture. A
// click calls the panel's press with the area's key; a pressed area is
// highlighted. Only the GUI thread calls the hooks.
#pragma once

#include <functional>

#include "platform/plug/icontrol.h"

namespace tessivane {

// What a key area does with a key: the panel hands it to the controller.
using PressKey = std::function<void(int key)>;

// What both kinds of key area share: the key they press and a short flash
// that shows a press made elsewhere (an LCD zone, a hot-key).
class KeyAreaControl : public IControl {
  public:
    KeyAreaControl(int pressIndex, const IRect& rect, PressKey press);

    int pressIndex() const { return pressIndex_; }
    // Shows the key pressed for kKeyFlashFrames drawn frames.
    void flash();

  protected:
    void press(int key) const;
    // Counts a drawn frame of the flash; true while it lasts.
    bool drawFlashFrame();

  private:
    int pressIndex_;
    PressKey press_;
    int flashFramesLeft_ = 0;
};

// Presses its key when the button goes down (a double click is a second
// press); highlighted while the button is down or the area flashes.
class IInvisibleSwitchControl : public KeyAreaControl {
  public:
    IInvisibleSwitchControl(int pressIndex, const IRect& rect, PressKey press);

    void onPress(int x, int y, MouseButton button) override;
    void onRelease(int x, int y) override;
    void draw(IDrawContext& context) override;
};

// Presses its key when the button comes up, unless the key has been held for
// kHoldFrames drawn frames: then it presses the hold variant at once and the
// release presses nothing. The highlight follows the hold.
class IInvisibleSwitchControlWithHold : public KeyAreaControl {
  public:
    static constexpr int kHoldFrames = 25;

    IInvisibleSwitchControlWithHold(int pressIndex, int holdIndex, const IRect& rect,
                                    PressKey press);

    int holdIndex() const { return holdIndex_; }

    void onPress(int x, int y, MouseButton button) override;
    void onRelease(int x, int y) override;
    void draw(IDrawContext& context) override;

  private:
    int holdIndex_;
    int holdCounter_ = -1;  // frames drawn since the press; -1: not pressed
    bool pressPending_ = true;
};

}  // namespace tessivane
