/*
 * Keeps the newest screen image for another thread to poll, guarding it with a mutex.
 */
#include "cli/cli_targets.h"

namespace tessivane::cli {

void CapturedScreen::installImage(ScreenImage image) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image_ = std::move(image);
    }
    busy_.store(false);
    // Raised last, so a waiter that sees the new count finds this image, or a later one, stored.
    installs_.fetch_add(1);
}

std::optional<ScreenImage> CapturedScreen::latest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_;
}

}  // namespace tessivane::cli
