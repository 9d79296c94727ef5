// Draws the application icon: the unit's front seen head-on, its LCD on top
// and, below it, the keys of the panel picture in the panel's own look
// (panel_look.h). Run it through the `app_icons` build target; the icons are
// committed, so the normal build never draws them.
//
// A shrunken panel is a grey smudge at 16 pixels, so the icon has four
// drawings, each made for a range of sizes and laid out on a grid of its own:
// at 16, 22 and 24 pixels the LCD and a few keys on whole pixels; at 32 and
// 48 a keypad of nine keys; from 64 pixels on, the sixteen keypad keys and
// the left key column placed and proportioned as on the panel. Below 64
// pixels every edge is snapped to a whole pixel, which keeps it sharp.
//
// Usage: draw_app_icon OUTPUT.png SIZE   (a square PNG of SIZE pixels)
//        draw_app_icon OUTPUT.svg        (the scalable icon: the large drawing)
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gui/panel_layout.h"
#include "resources/tools/panel_look.h"

namespace {

using namespace tessivane::drawing;

struct Box {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

constexpr Rgb kMetalTop{0.86, 0.86, 0.88};
constexpr Rgb kMetalBottom{0.66, 0.67, 0.69};
constexpr Rgb kBodyOutline{0.22, 0.22, 0.24};
constexpr Rgb kLcdGlass{0.02, 0.02, 0.03};
constexpr Rgb kLcdLit{0.97, 0.97, 0.97};
constexpr Rgb kLcdText{0.72, 0.73, 0.75};

// One drawing of the icon, in the units of its own grid.
struct Drawing {
    double grid;  // the drawing's width and height
    Box body;
    double bodyRadius;
    Box lcd;
    std::vector<Box> lcdLit;   // the selected line: white bars
    std::vector<Box> lcdText;  // other lines: grey bars standing for text
    std::vector<Box> largeKeys;
    Box keypadBlock;
    std::vector<Box> keypadKeys;
    double keyRadius;
};

// Sixteen pixels: every box on whole pixels; a keypad key is one pixel.
Drawing tinyDrawing() {
    Drawing d;
    d.grid = 16;
    d.body = {0, 1, 16, 15};
    d.bodyRadius = 2;
    d.lcd = {2, 3, 14, 8};
    d.lcdLit = {{3, 4, 8, 5}};
    d.lcdText = {{9, 4, 13, 5}, {3, 6, 6, 7}, {9, 6, 12, 7}};
    d.largeKeys = {{2, 9, 7, 11}, {2, 12, 7, 14}};
    d.keypadBlock = {9, 9, 14, 14};
    d.keypadKeys = {{10, 10, 11, 11}, {12, 10, 13, 11}, {10, 12, 11, 13}, {12, 12, 13, 13}};
    d.keyRadius = 0;
    return d;
}

// Twenty-four pixels (and 22, snapped): keypad keys of two by two pixels.
Drawing smallDrawing() {
    Drawing d;
    d.grid = 24;
    d.body = {0, 2, 24, 22};
    d.bodyRadius = 3;
    d.lcd = {2, 4, 22, 11};
    d.lcdLit = {{4, 5, 11, 7}};
    d.lcdText = {{13, 5, 19, 6}, {4, 8, 8, 9}, {13, 8, 18, 9}};
    d.largeKeys = {{3, 13, 9, 15}, {3, 17, 9, 19}};
    d.keypadBlock = {11, 12, 21, 20};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double left = 12 + column * 3;
            const double top = 13 + row * 3;
            d.keypadKeys.push_back({left, top, left + 2, top + 2});
        }
    }
    d.keyRadius = 0;
    return d;
}

// Thirty-two pixels: three keys down the left, a keypad of nine.
Drawing mediumDrawing() {
    Drawing d;
    d.grid = 32;
    d.body = {1, 3, 31, 29};
    d.bodyRadius = 3;
    d.lcd = {3, 5, 29, 13};
    d.lcdLit = {{5, 7, 15, 9}};
    d.lcdText = {{17, 7, 26, 8}, {5, 10, 11, 11}, {17, 10, 24, 11}};
    d.largeKeys = {{4, 15, 11, 18}, {4, 19, 11, 22}, {4, 23, 11, 26}};
    d.keypadBlock = {14, 15, 28, 27};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double left = 16 + column * 4;
            const double top = 17 + row * 3;
            d.keypadKeys.push_back({left, top, left + 2, top + 2});
        }
    }
    d.keyRadius = 0.5;
    return d;
}

// The panel's keys named by `indices`, moved and scaled as one into `into`,
// so that they keep the places and proportions they have on the panel.
std::vector<Box> panelKeysInto(std::initializer_list<int> indices, const Box& into) {
    std::vector<tessivane::IRect> rects;
    for (const auto& area : tessivane::kKeyAreas) {
        if (std::find(indices.begin(), indices.end(), area.pressIndex) != indices.end()) {
            rects.push_back(area.rect);
        }
    }
    Box span = {1e9, 1e9, -1e9, -1e9};
    for (const auto& r : rects) {
        span = {std::min<double>(span.left, r.left), std::min<double>(span.top, r.top),
                std::max<double>(span.right, r.right), std::max<double>(span.bottom, r.bottom)};
    }
    const double scale = std::min(into.width() / span.width(), into.height() / span.height());
    const double left = into.left + (into.width() - span.width() * scale) / 2;
    const double top = into.top + (into.height() - span.height() * scale) / 2;
    std::vector<Box> keys;
    for (const auto& r : rects) {
        keys.push_back({left + (r.left - span.left) * scale, top + (r.top - span.top) * scale,
                        left + (r.right - span.left) * scale, top + (r.bottom - span.top) * scale});
    }
    return keys;
}

Box around(const std::vector<Box>& boxes, double margin) {
    Box all = boxes.front();
    for (const auto& b : boxes) {
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    }
    return {all.left - margin, all.top - margin, all.right + margin, all.bottom + margin};
}

// 256 units, drawn unsnapped: the PNGs from 64 pixels on, and the SVG.
Drawing largeDrawing() {
    Drawing d;
    d.grid = 256;
    d.body = {8, 24, 248, 232};
    d.bodyRadius = 18;
    d.lcd = {22, 38, 234, 116};
    d.lcdText = {{34, 48, 100, 58}, {176, 48, 222, 58}, {138, 68, 200, 78},
                 {34, 86, 88, 96},  {138, 86, 206, 96}, {30, 103, 226, 104}};
    d.lcdLit = {{30, 66, 126, 80}};
    d.keypadKeys = panelKeysInto({24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39},
                                 {112, 136, 232, 214});
    d.keypadBlock = around(d.keypadKeys, 8);
    // PROGRAM, PARAMETER and SELECT, down the left as on the panel.
    d.largeKeys = panelKeysInto({7, 9, 11}, {26, 132, d.keypadBlock.left - 14, 216});
    d.keyRadius = 3;
    return d;
}

// How the drawing's units become pixels: a scale, and on the small drawings
// every edge rounded to a whole pixel.
class Painter {
  public:
    Painter(cairo_t* cr, double scale, bool snap) : cr_(cr), scale_(scale), snap_(snap) {}

    Box pixels(const Box& b) const {
        return {place(b.left), place(b.top), place(b.right), place(b.bottom)};
    }
    double length(double units) const { return units * scale_; }

    void fill(const Box& b, double radius, Rgb colour) const {
        shape(b, radius);
        setColour(cr_, colour);
        cairo_fill(cr_);
    }
    void fillShaded(const Box& b, double radius, Rgb top, Rgb bottom) const {
        const Box p = pixels(b);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, p.top, 0, p.bottom);
        cairo_pattern_add_color_stop_rgb(shade, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(shade, 1, bottom.r, bottom.g, bottom.b);
        shape(b, radius);
        cairo_set_source(cr_, shade);
        cairo_fill(cr_);
        cairo_pattern_destroy(shade);
    }
    // A line of `width` pixels just inside the box's edge.
    void outline(const Box& b, double radius, double width, Rgb colour) const {
        const Box p = pixels(b);
        const double inset = width / 2;
        const double r = std::max(0.0, length(radius) - inset);
        if (r > 0) {
            roundedRect(cr_, p.left + inset, p.top + inset, p.width() - width, p.height() - width,
                        r);
        } else {
            cairo_rectangle(cr_, p.left + inset, p.top + inset, p.width() - width,
                            p.height() - width);
        }
        setColour(cr_, colour);
        cairo_set_line_width(cr_, width);
        cairo_stroke(cr_);
    }

  private:
    double place(double units) const {
        const double value = units * scale_;
        return snap_ ? std::round(value) : value;
    }
    void shape(const Box& b, double radius) const {
        const Box p = pixels(b);
        const double r = std::min({length(radius), p.width() / 2, p.height() / 2});
        if (r > 0) {
            roundedRect(cr_, p.left, p.top, p.width(), p.height(), r);
        } else {
            cairo_rectangle(cr_, p.left, p.top, p.width(), p.height());
        }
    }

    cairo_t* cr_;
    double scale_;
    bool snap_;
};

void drawKeys(const Painter& painter, const std::vector<Box>& keys, double radius,
              const KeyLook& look, bool shaded) {
    for (const auto& key : keys) {
        if (shaded) {
            painter.fillShaded(key, radius, look.top, look.bottom);
        } else {
            painter.fill(key, radius, look.top);
        }
    }
}

void drawIcon(cairo_t* cr, const Drawing& d, double pixelsWide, bool snap) {
    const Painter painter(cr, pixelsWide / d.grid, snap);
    // Below 20 pixels a shade is lost; flat colours keep the contrast.
    const bool shaded = pixelsWide >= 20;
    const double hairline = std::max(1.0, painter.length(d.grid / 128.0));
    if (shaded) {
        painter.fillShaded(d.body, d.bodyRadius, kMetalTop, kMetalBottom);
    } else {
        painter.fill(d.body, d.bodyRadius, kMetalBottom);
    }
    painter.outline(d.body, d.bodyRadius, hairline, kBodyOutline);
    painter.fill(d.lcd, d.bodyRadius / 3, kLcdGlass);
    for (const auto& line : d.lcdText) {
        painter.fill(line, 0, kLcdText);
    }
    for (const auto& line : d.lcdLit) {
        painter.fill(line, 0, kLcdLit);
    }
    drawKeys(painter, d.largeKeys, d.keyRadius, kLargeKey, shaded);
    painter.fill(d.keypadBlock, d.keyRadius * 1.5, kKeypadBlock);
    drawKeys(painter, d.keypadKeys, d.keyRadius, kKeypadKey, shaded);
}

Drawing drawingFor(int pixels) {
    if (pixels < 22) {
        return tinyDrawing();
    }
    if (pixels < 32) {
        return smallDrawing();
    }
    if (pixels < 64) {
        return mediumDrawing();
    }
    return largeDrawing();
}

int writePng(const char* path, int pixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    drawIcon(cr, drawingFor(pixels), pixels, pixels < 64);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, cairo_status_to_string(status));
        return 1;
    }
    return 0;
}

int writeSvg(const char* path) {
    const Drawing d = largeDrawing();
    cairo_surface_t* surface = cairo_svg_surface_create(path, d.grid, d.grid);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    drawIcon(cr, d, d.grid, false);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, cairo_status_to_string(status));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view output = argc >= 2 ? argv[1] : "";
    if (argc == 2 && output.ends_with(".svg")) {
        return writeSvg(argv[1]);
    }
    const int pixels = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc != 3 || !output.ends_with(".png") || pixels < 16 || pixels > 1024) {
        std::fprintf(stderr, "usage: %s OUTPUT.png SIZE (16 to 1024) | %s OUTPUT.svg\n", argv[0],
                     argv[0]);
        return 2;
    }
    return writePng(argv[1], pixels);
}
