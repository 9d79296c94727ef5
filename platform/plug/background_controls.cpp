#include "platform/plug/background_controls.h"

#include "platform/plug/draw_context.h"

namespace tessivane {

void IPanelControl::draw(IDrawContext& context) {
    context.fillRect(rect(), argb_, 1.0);
}

void IBitmapControl::draw(IDrawContext& context) {
    context.drawBitmap(shownBitmap(), rect());
}

// Resampled once per rescale, never per frame.
void IBitmapControl::onScale(double scale) {
    if (scale == 1.0) {
        scaled_ = {};
        return;
    }
    const Bitmap& source = doubleSize_.isEmpty() ? bitmap_ : doubleSize_;
    scaled_ = scaleBitmap(source, static_cast<int>(bitmap_.width * scale),
                          static_cast<int>(bitmap_.height * scale));
}

}  // namespace tessivane
