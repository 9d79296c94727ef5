// The two plain controls the graphics object puts behind everything else: a
// colour over the whole GUI and a picture drawn at its own size.
#pragma once

#include <cstdint>

#include "platform/plug/bitmap.h"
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

class IBitmapControl : public IControl {
  public:
    IBitmapControl(int x, int y, const Bitmap& bitmap)
        : IControl({x, y, x + bitmap.width, y + bitmap.height}), bitmap_(bitmap) {}
    const Bitmap& bitmap() const { return bitmap_; }
    void draw(IDrawContext& context) override;

  private:
    Bitmap bitmap_;
};

}  // namespace tessivane
