// Draws the panel picture (resources/img/H8000.png): the unit's keys on a
// brushed-metal panel, each key exactly at the rectangle of its key area, so
// that the picture and the key areas cannot drift apart. Run it through the
// `panel_picture` build target; the program itself embeds the committed PNG.
//
// The double-size picture is the same drawing under a scale of 2, so its
// lettering and edges are drawn at full resolution, not enlarged.
//
// Usage: draw_panel_picture OUTPUT.png [SCALE]   (SCALE 1, the default, or 2)
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gui/panel_layout.h"
#include "platform/bitmap.h"
#include "platform/plug/png_codec.h"
#include "resources/tools/panel_look.h"

namespace {

using tessivane::IRect;
using tessivane::kKeyAreas;
using namespace tessivane::drawing;

constexpr int kWidth = tessivane::kPanelPictureRect.width();
constexpr int kHeight = tessivane::kPanelPictureRect.height();
constexpr const char* kFace = "Calibri";

// A fixed-seed generator, so that every run draws the same metal.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // Uniform in [-0.5, 0.5).
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 16777216.0 - 0.5;
    }

  private:
    std::uint32_t state_;
};

int clampByte(double value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value + 0.5);
}

// Long horizontal streaks of slightly varying brightness over a gentle
// top-to-bottom falloff: brushed aluminium.
void paintBrushedMetal(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    Noise noise(8000);
    for (int y = 0; y < height; ++y) {
        const double rowTone = noise.next() * 7.0;
        double streak = 0.0;
        for (int x = 0; x < width; ++x) {
            streak = streak * 0.97 + noise.next() * 1.2;
            const double base = 196.0 - 18.0 * y / height;
            const double grey = base + rowTone + streak + noise.next() * 3.0;
            auto* pixel = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
            const int v = clampByte(grey);
            const int blue = clampByte(grey + 4.0);
            *pixel = 0xFF000000u | (v << 16) | (v << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// The key fills its rectangle exactly: a vertical shade, a hairline outline
// and a faint highlight along the top edge.
void drawKey(cairo_t* cr, const IRect& r, const KeyLook& look) {
    const double x = r.left + 0.5;
    const double y = r.top + 0.5;
    const double w = r.width() - 1.0;
    const double h = r.height() - 1.0;
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    cairo_pattern_add_color_stop_rgb(shade, 0, look.top.r, look.top.g, look.top.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, look.bottom.r, look.bottom.g, look.bottom.b);
    roundedRect(cr, x, y, w, h, look.radius);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    setColour(cr, look.outline);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_move_to(cr, x + look.radius, y + 1.0);
    cairo_line_to(cr, x + w - look.radius, y + 1.0);
    cairo_stroke(cr);
}

enum class Align { Left, Centre, Right };

// One line of text with its baseline at `baseline`.
void drawText(cairo_t* cr, std::string_view text, double x, double baseline, double size,
              Align align, Rgb colour) {
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    const std::string line(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    double left = x;
    if (align == Align::Centre) {
        left = x - extents.x_advance / 2.0;
    } else if (align == Align::Right) {
        left = x - extents.x_advance;
    }
    setColour(cr, colour);
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, line.c_str());
}

void drawTriangle(cairo_t* cr, double cx, double cy, double size, double angle, Rgb colour) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, -size * 0.6);
    cairo_line_to(cr, size * 0.6, size * 0.45);
    cairo_line_to(cr, -size * 0.6, size * 0.45);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

double centreX(const IRect& r) {
    return (r.left + r.right) / 2.0;
}
double centreY(const IRect& r) {
    return (r.top + r.bottom) / 2.0;
}

const IRect& keyRect(int pressIndex) {
    for (const auto& area : kKeyAreas) {
        if (area.pressIndex == pressIndex) {
            return area.rect;
        }
    }
    std::fprintf(stderr, "no key area for parameter %d\n", pressIndex);
    static const IRect none{};
    return none;
}

// A label printed on the panel left of a key of the left column: the key's
// name, and under it the name of its second function.
void drawSideLabel(cairo_t* cr, int pressIndex, std::string_view name, std::string_view second) {
    const IRect& r = keyRect(pressIndex);
    const double right = r.left - 7.0;
    if (second.empty()) {
        drawText(cr, name, right, centreY(r) + 3.5, 10.0, Align::Right, kLabelInk);
        return;
    }
    drawText(cr, name, right, centreY(r) - 1.0, 10.0, Align::Right, kLabelInk);
    drawText(cr, second, right, centreY(r) + 9.0, 8.0, Align::Right, {0.30, 0.31, 0.33});
}

void drawPanelEdges(cairo_t* cr) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_rectangle(cr, 1.5, 1.5, kWidth - 3.0, kHeight - 3.0);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0.5, 0.5, kWidth - 1.0, kHeight - 1.0);
    cairo_stroke(cr);
}

void drawLeftColumn(cairo_t* cr) {
    for (int index : {2, 7, 9, 11}) {
        drawKey(cr, keyRect(index), kLargeKey);
    }
    drawSideLabel(cr, 2, "PROCESSOR", "A/B");
    drawSideLabel(cr, 7, "PROGRAM", "ROUTING");
    drawSideLabel(cr, 9, "PARAMETER", "PATCH EDIT");
    drawSideLabel(cr, 11, "SELECT", "");
}

void drawCursorKeys(cairo_t* cr) {
    constexpr Rgb arrow{0.86, 0.87, 0.88};
    const struct {
        int index;
        double angle;
    } keys[] = {{3, 0.0}, {4, M_PI}, {5, -M_PI / 2}, {6, M_PI / 2}};
    for (const auto& key : keys) {
        const IRect& r = keyRect(key.index);
        drawKey(cr, r, kLargeKey);
        drawTriangle(cr, centreX(r), centreY(r), 10.0, key.angle, arrow);
    }
    // Left of the up key, over the left key.
    drawText(cr, "CURSOR", centreX(keyRect(5)), centreY(keyRect(3)) + 3.5, 10.0, Align::Centre,
             kLabelInk);
}

void drawKeypad(cairo_t* cr) {
    const IRect& first = keyRect(24);
    const IRect& last = keyRect(39);
    roundedRect(cr, first.left - 12.5, first.top - 12.5, last.right - first.left + 25.0,
                last.bottom - first.top + 25.0, 6.0);
    setColour(cr, kKeypadBlock);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    constexpr Rgb ink{0.08, 0.08, 0.09};
    constexpr double kDigit = 13.0;
    constexpr double kWord = 9.5;
    const struct {
        int index;
        std::string_view caption;
        double size;
    } keys[] = {
        {24, "1", kDigit},  {25, "2", kDigit},
        {26, "3", kDigit},  {27, "4", kDigit},
        {28, "5", kDigit},  {29, "6", kDigit},
        {30, "7", kDigit},  {31, "8", kDigit},
        {32, "9", kDigit},  {33, "0", kDigit},
        {34, ".", kDigit},  {35, "\xE2\x80\x93", kDigit},  // en dash: a minus of the digits' width
        {36, "", kDigit},   {37, "", kDigit},
        {38, "CXL", kWord}, {39, "ENT", kWord}};
    for (const auto& key : keys) {
        const IRect& r = keyRect(key.index);
        drawKey(cr, r, kKeypadKey);
        drawText(cr, key.caption, centreX(r), centreY(r) + key.size * 0.36, key.size, Align::Centre,
                 ink);
    }
    drawTriangle(cr, centreX(keyRect(36)), centreY(keyRect(36)), 9.0, 0.0, ink);
    drawTriangle(cr, centreX(keyRect(37)), centreY(keyRect(37)), 9.0, M_PI, ink);
}

void drawLowerRight(cairo_t* cr) {
    for (int index : {13, 12, 15}) {
        drawKey(cr, keyRect(index), kLargeKey);
    }
    const IRect& setup = keyRect(13);
    const IRect& levels = keyRect(12);
    const IRect& bypass = keyRect(15);
    drawText(cr, "SETUP", centreX(setup), setup.top - 5.0, 10.0, Align::Centre, kLabelInk);
    drawText(cr, "LEVELS", centreX(levels), levels.top - 5.0, 10.0, Align::Centre, kLabelInk);
    drawText(cr, "BYPASS", centreX(bypass), bypass.top - 6.0, 10.0, Align::Centre,
             {0.55, 0.08, 0.06});
}

// SOFT KEYS centred over the four soft keys, with a rule to each side.
void drawSoftKeys(cairo_t* cr) {
    for (int index : {16, 18, 20, 22}) {
        drawKey(cr, keyRect(index), kLargeKey);
    }
    const double left = keyRect(16).left;
    const double right = keyRect(22).right;
    const double baseline = keyRect(16).top - 6.0;
    const double middle = (left + right) / 2.0;
    drawText(cr, "SOFT KEYS", middle, baseline, 10.0, Align::Centre, kLabelInk);
    setColour(cr, kLabelInk);
    cairo_set_line_width(cr, 1.0);
    const double ruleY = baseline - 3.5;
    cairo_move_to(cr, left + 2.0, ruleY);
    cairo_line_to(cr, middle - 32.0, ruleY);
    cairo_move_to(cr, middle + 32.0, ruleY);
    cairo_line_to(cr, right - 2.0, ruleY);
    cairo_stroke(cr);
}

void drawCaptions(cairo_t* cr) {
    drawText(cr, "H8000", 390.0, 16.0, 13.0, Align::Right, kLabelInk);
    const IRect& box = tessivane::kCheckboxRect;
    drawText(cr, "LCD", box.right + 4.0, box.bottom - 1.5, 9.0, Align::Left, kLabelInk);
}

// Written unfiltered and packed hard (see encodePng): the program decodes the
// picture for each whole paint, and unfiltered rows decode in half the time.
bool writePicture(cairo_surface_t* surface, const char* path) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    tessivane::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            picture.at(x, y) = row[x] | 0xFF000000u;  // RGB24 leaves the top byte unset
        }
    }
    return tessivane::writePngFile(picture, path, tessivane::PngEffort::Smallest);
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if ((argc != 2 && argc != 3) || (scale != 1 && scale != 2)) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [1|2]\n", argv[0]);
        return 2;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth * scale, kHeight * scale);
    paintBrushedMetal(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawPanelEdges(cr);
    drawLeftColumn(cr);
    drawCursorKeys(cr);
    drawKeypad(cr);
    drawLowerRight(cr);
    drawSoftKeys(cr);
    drawCaptions(cr);
    cairo_destroy(cr);
    const bool written = writePicture(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
