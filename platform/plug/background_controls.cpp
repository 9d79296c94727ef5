#include "platform/plug/background_controls.h"

#include <utility>

#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"

namespace tessivane {

namespace {

SharedBitmap orEmpty(SharedBitmap bitmap) {
    return bitmap != nullptr ? std::move(bitmap) : std::make_shared<const Bitmap>();
}

}  // namespace

void IPanelControl::draw(IDrawContext& context) {
    context.fillRect(rect(), argb_, 1.0);
}

IBitmapControl::IBitmapControl(int x, int y, SharedBitmap bitmap, BitmapSource doubleSize)
    : IControl({x, y, x + (bitmap ? bitmap->width : 0), y + (bitmap ? bitmap->height : 0)}),
      bitmap_(orEmpty(std::move(bitmap))),
      loadDoubleSize_(std::move(doubleSize)),
      shown_(bitmap_) {}

void IBitmapControl::draw(IDrawContext& context) {
    context.drawBitmap(*shown_, rect(), pixelRatio_);
}

// Resampled once per rescale, never per frame; a size the picture or its
// double-size picture already has is shown as it is, not resampled into a copy.
void IBitmapControl::onScale(double scale) {
    pixelRatio_ = graphics() != nullptr ? graphics()->deviceScale() : 1.0;
    const double screenScale = scale * pixelRatio_;
    if (screenScale == screenScale_) {
        return;
    }
    screenScale_ = screenScale;
    const SharedBitmap& source = screenScale > 1.0 ? doubleSizeOrPicture() : bitmap_;
    const int width = static_cast<int>(bitmap_->width * screenScale);
    const int height = static_cast<int>(bitmap_->height * screenScale);
    if (source->width == width && source->height == height) {
        shown_ = source;
        return;
    }
    shown_ = std::make_shared<const Bitmap>(scaleBitmap(*source, width, height));
}

// Asked for once; when there is none, the picture itself is enlarged.
const SharedBitmap& IBitmapControl::doubleSizeOrPicture() {
    if (loadDoubleSize_) {
        doubleSize_ = std::exchange(loadDoubleSize_, {})();
    }
    return doubleSize_ != nullptr && !doubleSize_->isEmpty() ? doubleSize_ : bitmap_;
}

}  // namespace tessivane
