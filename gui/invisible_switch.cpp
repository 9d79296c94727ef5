#include "gui/invisible_switch.h"

#include "gui/panel_layout.h"
#include "platform/plug/draw_context.h"

namespace tessivane {

namespace {

void drawHighlight(IDrawContext& context, const IRect& rect) {
    context.fillRect(rect, kKeyHighlightArgb, kKeyHighlightOpacity);
}

}  // namespace

// The area stays bound to its key's index, so the framework's showParameter
// still reaches it by key.
KeyAreaControl::KeyAreaControl(int pressIndex, const IRect& rect, PressKey press)
    : IControl(rect, pressIndex), pressIndex_(pressIndex), press_(std::move(press)) {}

void KeyAreaControl::flash() {
    flashFramesLeft_ = kKeyFlashFrames;
    markDirty();
}

void KeyAreaControl::press(int key) const {
    if (press_) {
        press_(key);
    }
}

bool KeyAreaControl::drawFlashFrame() {
    if (flashFramesLeft_ <= 0) {
        return false;
    }
    --flashFramesLeft_;
    // One more frame draws the area without the highlight.
    requestRedraw();
    return true;
}

IInvisibleSwitchControl::IInvisibleSwitchControl(int pressIndex, const IRect& rect, PressKey press)
    : KeyAreaControl(pressIndex, rect, std::move(press)) {
    doubleClickAsPress_ = true;
}

void IInvisibleSwitchControl::onPress(int, int, MouseButton) {
    setValue(1.0);
    markDirty();
    press(pressIndex());
}

void IInvisibleSwitchControl::onRelease(int, int) {
    setValue(0.0);
    markDirty();
}

void IInvisibleSwitchControl::draw(IDrawContext& context) {
    const bool flashing = drawFlashFrame();
    if (value() == 1.0 || flashing) {
        drawHighlight(context, rect());
    }
}

IInvisibleSwitchControlWithHold::IInvisibleSwitchControlWithHold(int pressIndex, int holdIndex,
                                                                 const IRect& rect, PressKey press)
    : KeyAreaControl(pressIndex, rect, std::move(press)), holdIndex_(holdIndex) {}

// Nothing is pressed yet: the release or the hold decides which key it is.
// The second click of a double click counts the same way, so its release
// brings the second short press.
// A click after a hold is a short press again even when it ends before any
// frame is drawn, as on a busy GUI thread.
void IInvisibleSwitchControlWithHold::onPress(int, int, MouseButton) {
    holdCounter_ = 0;
    pressPending_ = true;
    markDirty();
}

void IInvisibleSwitchControlWithHold::onRelease(int, int) {
    holdCounter_ = -1;
    markDirty();
    if (pressPending_) {
        press(pressIndex());
    }
}

// Counts the frames while the button is down, redrawing itself on every frame
// tick until the hold is reached.
void IInvisibleSwitchControlWithHold::draw(IDrawContext& context) {
    const bool flashing = drawFlashFrame();
    if (holdCounter_ < 0) {
        if (flashing) {
            drawHighlight(context, rect());
        }
        return;
    }
    drawHighlight(context, rect());
    ++holdCounter_;
    if (holdCounter_ < kHoldFrames) {
        requestRedraw();
        return;
    }
    press(holdIndex_);
    holdCounter_ = -1;
    pressPending_ = false;
    // The highlight drawn with the hold stays up unless a frame draws over it.
    requestRedraw();
}

}  // namespace tessivane
