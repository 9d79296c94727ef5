#include "platform/plug/background_controls.h"

#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"

namespace tessivane {

void IPanelControl::draw(IDrawContext& context) {
    context.fillRect(rect(), argb_, 1.0);
}

void IBitmapControl::draw(IDrawContext& context) {
    context.drawBitmap(shownBitmap(), rect(), scaled_.isEmpty() ? 1.0 : pixelRatio_);
}

// Resampled once per rescale, never per frame.
void IBitmapControl::onScale(double scale) {
    pixelRatio_ = graphics() != nullptr ? graphics()->deviceScale() : 1.0;
    const double screenScale = scale * pixelRatio_;
    if (screenScale == 1.0) {
        scaled_ = {};
        return;
    }
    const Bitmap& source = doubleSize_.isEmpty() ? bitmap_ : doubleSize_;
    scaled_ = scaleBitmap(source, static_cast<int>(bitmap_.width * screenScale),
                          static_cast<int>(bitmap_.height * screenScale));
}

}  // namespace tessivane
