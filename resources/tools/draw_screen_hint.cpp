// Letters the mirrored LCD's hint (resources/img/ScreenHint.png, and
// ScreenHint@2x.png at scale 2) with the display's own text drawing, on a
// plain screen, on a transparent ground. Run it through the `screen_hint`
// build target after a change of the hint's text, style or place; the
// program embeds the committed PNGs.
//
// Usage: draw_screen_hint OUTPUT.png [SCALE]   (SCALE 1, the default, or 2)
#include <cstdio>
#include <cstdlib>

#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/png_codec.h"

int main(int argc, char** argv) {
    using namespace tessivane;
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if ((argc != 2 && argc != 3) || (scale != 1 && scale != 2)) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [1|2]\n", argv[0]);
        return 2;
    }
    const IRect area =
        IRect{0, 0, kScreenDisplayRect.width(), kScreenDisplayRect.height()}.scaled(scale);
    Bitmap hint(area.width(), area.height());
    {
        IDrawContext context(hint, area);
        context.drawText(screenHintStyle(scale), kScreenDisplayHint, area);
    }
    if (!writePngFile(hint, argv[1], PngEffort::Smallest)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
