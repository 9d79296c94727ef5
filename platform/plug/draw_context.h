// Drawing with cairo on a GUI's pixels: the operations the controls use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/plug/geometry.h"

namespace tessivane {

struct ITextStyle {
    std::string face = "Calibri";
    bool bold = false;
    int sizePx = 12;
    std::uint32_t argb = kOpaqueWhite;
};

// Pixels owned elsewhere (a window's backing store) in the premultiplied
// ARGB32 layout; `originX`/`originY` is where GUI pixel (0, 0) falls in them.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int strideBytes = 0;
    double originX = 0.0;
    double originY = 0.0;
};

class IDrawContext {
  public:
    // Draws into `target`, clipped to `clip`. With a device scale the target
    // holds that many pixels per GUI pixel (a high-density screen) and every
    // coordinate given to the context stays in GUI pixels.
    IDrawContext(Bitmap& target, const IRect& clip, double deviceScale = 1.0);
    IDrawContext(const PixelTarget& target, const IRect& clip, double deviceScale = 1.0);
    ~IDrawContext();
    IDrawContext(const IDrawContext&) = delete;
    IDrawContext& operator=(const IDrawContext&) = delete;

    // Blends by the colour's alpha times the opacity.
    void fillRect(const IRect& rect, std::uint32_t argb, double opacity);
    // Copies to the rectangle's top-left corner, clipped to the rectangle.
    // `pixelRatio` is the bitmap's pixels per GUI pixel; a bitmap that has
    // fewer than the target is enlarged by repeating its pixels, so the
    // LCD's pixels stay sharp on a high-density screen.
    void drawBitmap(const Bitmap& bitmap, const IRect& rect, double pixelRatio = 1.0);
    // A line from pixel (x1, y1) to pixel (x2, y2), both drawn. Axis-parallel
    // and 45-degree lines cover each of their pixels wholly, as an
    // anti-aliased line does at those slopes; other slopes are stroked
    // anti-aliased between the pixels' centres.
    void drawLine(int x1, int y1, int x2, int y2, std::uint32_t argb, double opacity);
    // One line, centred both ways.
    void drawText(const ITextStyle& style, std::string_view text, const IRect& rect);
    const IRect& clip() const;

  private:
    struct Impl;
    Impl* impl_;
};

// Bilinear resampling to width x height.
Bitmap scaleBitmap(const Bitmap& source, int width, int height);

}  // namespace tessivane
