// Letters the mirrored LCD's hint (resources/img/ScreenHint.png) with the
// display's own text drawing, at scale 1 on a plain screen, on a transparent
// ground. Run it through the `screen_hint` build target after a change of
// the hint's text, style or place; the program embeds the committed PNG.
//
// Usage: draw_screen_hint OUTPUT.png
#include <cstdio>

#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/png_codec.h"

int main(int argc, char** argv) {
    using namespace tessivane;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const IRect area{0, 0, kScreenDisplayRect.width(), kScreenDisplayRect.height()};
    Bitmap hint(area.width(), area.height());
    {
        IDrawContext context(hint, area);
        context.drawText(screenHintStyle(1.0), kScreenDisplayHint, area);
    }
    if (!writePngFile(hint, argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
