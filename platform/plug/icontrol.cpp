#include "platform/plug/icontrol.h"

#include "platform/plug/igraphics.h"

namespace tessivane {

IControl::IControl(IRect rect, int paramIndex)
    : baseRect_(rect), rect_(rect), hitRect_(rect), paramIndex_(paramIndex) {}

// Hiding or showing a control uncovers or covers the controls beneath it, so
// the whole GUI is repainted.
void IControl::setHidden(bool hidden) {
    if (hidden_.exchange(hidden) == hidden) {
        return;
    }
    if (graphics_ != nullptr) {
        graphics_->markAllDirty();
    } else {
        markDirty();
    }
}

void IControl::markDirty() {
    dirty_.store(true);
    if (graphics_ != nullptr) {
        graphics_->controlMarkedDirty(IRepaint::AtNextTick);
    }
}

// The paint-now mark is raised first: whoever hears of the dirty mark finds it.
void IControl::markDirtyNow() {
    paintNow_.store(true);
    dirty_.store(true);
    if (graphics_ != nullptr) {
        graphics_->controlMarkedDirty(IRepaint::AtOnce);
    }
}

void IControl::onPress(int, int, MouseButton) {}

void IControl::onRelease(int, int) {}

void IControl::onMouseDrag(int, int) {}

void IControl::onDoubleClick(int, int) {}

void IControl::draw(IDrawContext&) {}

void IControl::onScale(double) {}

void IControl::applyScale(double scale) {
    setRect(baseRect_.scaled(scale));
}

}  // namespace tessivane
