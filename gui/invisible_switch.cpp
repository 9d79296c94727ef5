#include "gui/invisible_switch.h"

#include "gui/panel_layout.h"
#include "platform/plug/draw_context.h"

namespace tessivane {

namespace {

void drawHighlight(IDrawContext& context, const IRect& rect) {
    context.fillRect(rect, kKeyHighlightArgb, kKeyHighlightOpacity);
}

}  // namespace

IInvisibleSwitchControl::IInvisibleSwitchControl(int pressIndex, const IRect& rect)
    : IControl(rect, pressIndex) {
    doubleClickAsPress_ = true;
}

void IInvisibleSwitchControl::onPress(int, int, MouseButton) {
    setValue(1.0);
    markDirty(true);
}

void IInvisibleSwitchControl::onRelease(int, int) {
    setValue(0.0);
    markDirty(true);
}

void IInvisibleSwitchControl::draw(IDrawContext& context) {
    if (value() == 1.0) {
        drawHighlight(context, rect());
    }
}

IInvisibleSwitchControlWithHold::IInvisibleSwitchControlWithHold(int pressIndex, int holdIndex,
                                                                 const IRect& rect)
    : IControl(rect, pressIndex), pressIndex_(pressIndex), holdIndex_(holdIndex) {}

// Reports the value the area holds (0.0), so nothing is pressed yet: the
// release or the hold decides which key it is.
void IInvisibleSwitchControlWithHold::onPress(int, int, MouseButton) {
    holdCounter_ = 0;
    markDirty(true);
}

void IInvisibleSwitchControlWithHold::onRelease(int, int) {
    holdCounter_ = -1;
    if (pressPending_) {
        reportShortPress();
    }
}

// The second click of a double click records nothing itself; its release
// brings the second short press.
void IInvisibleSwitchControlWithHold::onDoubleClick(int, int) {
    setValue(0.0);
    markDirty(true);
}

// Counts the frames while the button is down, redrawing itself on every frame
// tick until the hold is reached.
void IInvisibleSwitchControlWithHold::draw(IDrawContext& context) {
    if (holdCounter_ < 0) {
        return;
    }
    drawHighlight(context, rect());
    ++holdCounter_;
    if (holdCounter_ < kHoldFrames) {
        pressPending_ = true;
        requestRedraw();
        return;
    }
    reportHold();
    holdCounter_ = -1;
    pressPending_ = false;
}

void IInvisibleSwitchControlWithHold::reportShortPress() {
    setValue(1.0);
    markDirty(true);
    setValue(0.0);
    markDirty(true);
}

// The area reports under the hold index for the moment; the hot-keys reach it
// through its press index, which it takes back at once.
void IInvisibleSwitchControlWithHold::reportHold() {
    setParamIndex(holdIndex_);
    reportShortPress();
    setParamIndex(pressIndex_);
}

}  // namespace tessivane
