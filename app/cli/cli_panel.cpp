/*
 * Keeps the newest screen image for the command line; installImage() and latest() share it under
 * one mutex, and latest() hands out a copy.
 */
#include "app/cli/cli_panel.h"

#include <memory>

namespace tessivane::cli {

void CapturedScreen::installImage(ScreenImage image) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image_ = std::move(image);
    }
    // Both follow the store, so whoever sees the new count finds this image or a later one in
    // latest().
    busy_.store(false);
    installs_.fetch_add(1);
}

std::optional<ScreenImage> CapturedScreen::latest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_;
}

PanelBuilder CliPanel::builder() {
    return [this](TessivaneController&, IGraphics& graphics) {
        auto screen = std::make_unique<CapturedScreen>();
        auto screenSwitch = std::make_unique<ScreenSwitch>();
        // The raw pointers are taken before the moves below empty the unique_ptrs.
        screen_ = screen.get();
        switch_ = screenSwitch.get();
        PanelIndices indices;
        indices.screenDisplay = graphics.attachControl(std::move(screen));
        indices.displayCheckbox = graphics.attachControl(std::move(screenSwitch));
        return indices;
    };
}

}  // namespace tessivane::cli
