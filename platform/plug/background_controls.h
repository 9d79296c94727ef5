// The two plain controls the graphics object puts behind everything else: a
// colour over the whole GUI and a picture drawn at its own size.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/plug/icontrol.h"

namespace tessivane {

class IPanelControl : public IControl {
  public:
    IPanelControl(const IRect& rect, std::uint32_t argb) : IControl(rect), argb_(argb) {}
    std::uint32_t colour() const { return argb_; }
    void draw(IDrawContext& context) override;

  private:
    std::uint32_t argb_;
};

// Above scale 1 (or on a denser screen) the picture is drawn resampled to
// its scaled rectangle in screen pixels, from the double-size picture when
// there is one.
class IBitmapControl : public IControl {
  public:
    IBitmapControl(int x, int y, const Bitmap& bitmap, const Bitmap& doubleSize = {})
        : IControl({x, y, x + bitmap.width, y + bitmap.height}),
          bitmap_(bitmap),
          doubleSize_(doubleSize) {}
    const Bitmap& bitmap() const { return bitmap_; }
    // What draw copies: the picture, or its resampling at the current scale.
    const Bitmap& shownBitmap() const { return scaled_.isEmpty() ? bitmap_ : scaled_; }
    void draw(IDrawContext& context) override;
    void onScale(double scale) override;

  private:
    Bitmap bitmap_;
    Bitmap doubleSize_;
    Bitmap scaled_;
    double pixelRatio_ = 1.0;
};

}  // namespace tessivane
