#include "platform/plug/draw_context.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tessivane {

namespace {

// The bitmap's pixels already have the layout of an ARGB32 image surface, so
// cairo draws on them in place.
cairo_surface_t* surfaceFor(const Bitmap& bitmap) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width,
                                               bitmap.height, bitmap.width * 4);
}

double channel(std::uint32_t argb, int shift) {
    return ((argb >> shift) & 0xFF) / 255.0;
}

void setSource(cairo_t* cr, std::uint32_t argb, double opacity) {
    cairo_set_source_rgba(cr, channel(argb, 16), channel(argb, 8), channel(argb, 0),
                          channel(argb, 24) * std::clamp(opacity, 0.0, 1.0));
}

void addRect(cairo_t* cr, const IRect& rect) {
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
}

}  // namespace

struct IDrawContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    IRect clip;
};

IDrawContext::IDrawContext(Bitmap& target, const IRect& clip, double deviceScale)
    : IDrawContext(PixelTarget{target.pixels.data(), target.width, target.height, target.width * 4},
                   clip, deviceScale) {}

IDrawContext::IDrawContext(const PixelTarget& target, const IRect& clip, double deviceScale)
    : impl_(new Impl) {
    impl_->surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.pixels), CAIRO_FORMAT_ARGB32, target.width,
        target.height, target.strideBytes);
    impl_->cr = cairo_create(impl_->surface);
    impl_->clip = clip;
    cairo_translate(impl_->cr, target.originX, target.originY);
    cairo_scale(impl_->cr, deviceScale, deviceScale);
    addRect(impl_->cr, clip);
    cairo_clip(impl_->cr);
}

const IRect& IDrawContext::clip() const {
    return impl_->clip;
}

IDrawContext::~IDrawContext() {
    cairo_destroy(impl_->cr);
    cairo_surface_flush(impl_->surface);
    cairo_surface_destroy(impl_->surface);
    delete impl_;
}

void IDrawContext::fillRect(const IRect& rect, std::uint32_t argb, double opacity) {
    if (rect.isEmpty()) {
        return;
    }
    cairo_t* cr = impl_->cr;
    setSource(cr, argb, opacity);
    addRect(cr, rect);
    cairo_fill(cr);
}

void IDrawContext::drawLine(int x1, int y1, int x2, int y2, std::uint32_t argb, double opacity) {
    cairo_t* cr = impl_->cr;
    setSource(cr, argb, opacity);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
        for (int step = 0; step <= steps; ++step) {
            const int x = steps == 0 ? x1 : x1 + dx * step / steps;
            const int y = steps == 0 ? y1 : y1 + dy * step / steps;
            cairo_rectangle(cr, x, y, 1, 1);
        }
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr);
}

void IDrawContext::drawBitmap(const Bitmap& bitmap, const IRect& rect, double pixelRatio) {
    if (bitmap.isEmpty() || rect.isEmpty() || pixelRatio <= 0.0) {
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_surface_t* source = surfaceFor(bitmap);
    cairo_save(cr);
    addRect(cr, rect);
    cairo_clip(cr);
    cairo_translate(cr, rect.left, rect.top);
    cairo_scale(cr, 1.0 / pixelRatio, 1.0 / pixelRatio);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

void IDrawContext::drawText(const ITextStyle& style, std::string_view text, const IRect& rect) {
    if (text.empty() || rect.isEmpty() || style.sizePx <= 0) {
        return;
    }
    cairo_t* cr = impl_->cr;
    const std::string line(text);
    cairo_save(cr);
    addRect(cr, rect);
    cairo_clip(cr);
    cairo_select_font_face(cr, style.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.sizePx);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    // Horizontally by the advance, vertically by the font's cell, so that
    // lines of different letters sit on the same baseline.
    const double x = rect.left + (rect.width() - extents.x_advance) / 2.0;
    const double y = rect.top + (rect.height() - (font.ascent + font.descent)) / 2.0 + font.ascent;
    cairo_move_to(cr, x, y);
    setSource(cr, style.argb, 1.0);
    cairo_show_text(cr, line.c_str());
    cairo_restore(cr);
}

Bitmap scaleBitmap(const Bitmap& source, int width, int height) {
    if (source.isEmpty() || width <= 0 || height <= 0) {
        return {};
    }
    Bitmap result(width, height);
    cairo_surface_t* from = surfaceFor(source);
    cairo_surface_t* to = surfaceFor(result);
    cairo_t* cr = cairo_create(to);
    cairo_scale(cr, static_cast<double>(width) / source.width,
                static_cast<double>(height) / source.height);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // Padding repeats the edge pixels, so the borders do not fade to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
    return result;
}

}  // namespace tessivane
