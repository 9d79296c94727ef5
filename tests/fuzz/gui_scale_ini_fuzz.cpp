// GuiScale.ini as the resize handle reads it at start, from a real file:
// whatever the file holds, the scale in use is a number within the limits.
#include <cmath>
#include <cstdint>
#include <memory>

#include "gui/gui_scale_file.h"
#include "platform/plug/igui_resize.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    const auto path = tessivane::fuzz::writeTempFile(kGuiScaleFileName, input, size);

    GuiScaleFile file(path);
    if (const auto text = file.loadScaleText()) {
        if (const auto scale = parseGuiScale(*text)) {
            fuzz::check(std::isfinite(*scale), "a stored scale read as no finite number");
        }
    }

    const IPlugGUIResize::Options options;
    IPlugGUIResize resize(std::make_unique<GuiScaleFile>(path), 397, 440, options);
    fuzz::check(
        resize.currentScale() >= options.minScale && resize.currentScale() <= options.maxScale,
        "the scale in use lies outside the limits");
    return 0;
}
