/*
 * Keeps the on/off state of the screen mirror, and turns a press inside the scaled box into a
 * toggle. A toggle stores the state, then tells the listener, resizes the GUI and calls the hook,
 * in that order. The state is atomic for readers on other threads; the box and scale are plain
 * members.
 */
#include "gui/display_checkbox.h"

#include "gui/panel_layout.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"
#include "platform/plug/igui_resize.h"

namespace tessivane {

namespace {

int trunc(double value) {
    return static_cast<int>(value);
}

}  // namespace

DisplayScreenCheckbox::DisplayScreenCheckbox() : IControl(kCheckboxRect) {
    doubleClickAsPress_ = true;
    onScale(1.0);
}

void DisplayScreenCheckbox::setScreenUpdate(bool on) {
    // Stored before the listener runs, so whoever it wakes reads the new value. Setting the same
    // value again still runs every step.
    checked_.store(on);
    markDirty();
    if (switchedListener_) {
        switchedListener_();
    }
    // Without a graphics object the state still changes and only the resize is skipped.
    if (IGraphics* gui = graphics()) {
        resizeGui(*gui, on ? kGuiHeight : kGuiHeightWithoutDisplay);
    }
    if (hook_) {
        hook_(on);
    }
}

// With the resize add-on the new base size goes through it, so that the
// stored GUI scale is applied to it.
void DisplayScreenCheckbox::resizeGui(IGraphics& gui, int baseHeight) {
    if (IPlugGUIResize* resize = gui.guiResize()) {
        gui.resizeWindow(kGuiWidth, baseHeight);
        resize->setBaseSize(kGuiWidth, baseHeight);
        resize->applyScaleAgain();
        return;
    }
    gui.resizeWindow(trunc(kGuiWidth * scale_), trunc(baseHeight * scale_));
}

void DisplayScreenCheckbox::onScale(double scale) {
    scale_ = scale;
    const int left = kCheckboxRect.left;
    const int top = kCheckboxRect.top;
    // Edges are scaled from their sums, not from a scaled size: left 3 and size 5 at 1.5 would
    // give 4 and 12.
    box_ = {trunc(left * scale), trunc(top * scale), trunc((left + kCheckboxSize) * scale),
            trunc((top + kCheckboxSize) * scale)};
}

// A box whose four coordinates are all 0 holds no point.
void DisplayScreenCheckbox::onPress(int x, int y, MouseButton) {
    if (box_ != IRect{} && box_.contains(x, y)) {
        setScreenUpdate(!checked_.load());
    }
}

void DisplayScreenCheckbox::draw(IDrawContext& context) {
    const IRect& b = box_;
    // Painted from the outside in: the face leaves a one-pixel frame, whatever the scale.
    context.fillRect({b.left - 1, b.top - 1, b.right + 1, b.bottom + 1}, kCheckboxFrameArgb, 1.0);
    context.fillRect(b, kCheckboxFaceArgb, 1.0);
    if (checked_.load()) {
        context.fillRect({b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, kCheckboxMarkArgb,
                         1.0);
    }
}

}  // namespace tessivane
