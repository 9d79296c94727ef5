// The look of the unit's front as our drawing programs paint it: colours of
// the panel's ink, keys and keypad, and the rounded shapes they are made of.
// The panel picture and the application icon share it, so the icon looks
// like the panel it stands for.
#pragma once

#include <cairo.h>

#include <cmath>

namespace tessivane::drawing {

struct Rgb {
    double r, g, b;
};

inline constexpr Rgb kLabelInk{0.11, 0.12, 0.13};
inline constexpr Rgb kKeypadBlock{0.05, 0.05, 0.06};

struct KeyLook {
    Rgb top;
    Rgb bottom;
    Rgb outline;
    double radius;
};

// Charcoal rubber for the large keys, pale grey caps on the black keypad.
inline constexpr KeyLook kLargeKey{{0.42, 0.43, 0.45}, {0.22, 0.23, 0.24}, {0.08, 0.08, 0.09}, 4.0};
inline constexpr KeyLook kKeypadKey{
    {0.88, 0.88, 0.87}, {0.64, 0.64, 0.63}, {0.30, 0.30, 0.30}, 3.0};

inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

inline void setColour(cairo_t* cr, Rgb colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

}  // namespace tessivane::drawing
