#include "platform/plug/background_controls.h"

#include "platform/plug/draw_context.h"

namespace tessivane {

void IPanelControl::draw(IDrawContext& context) {
    context.fillRect(rect(), argb_, 1.0);
}

void IBitmapControl::draw(IDrawContext& context) {
    context.drawBitmap(bitmap_, rect());
}

}  // namespace tessivane
