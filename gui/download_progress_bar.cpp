#include "gui/download_progress_bar.h"

#include "gui/panel_layout.h"
#include "platform/plug/draw_context.h"

namespace tessivane {

ScreenDownloadProgressBarControl::ScreenDownloadProgressBarControl() : IControl(kProgressBarRect) {}

// Drawn on the next two frame ticks: the one under way may already have
// passed this control.
void ScreenDownloadProgressBarControl::setProgress(int percent) {
    percentage_.store(percent > 100 ? 99 : (percent < 0 ? 0 : percent));
    markDirty();
    requestRedraw();
}

void ScreenDownloadProgressBarControl::draw(IDrawContext& context) {
    const int percent = percentage_.load();
    if (percent == 0) {
        return;
    }
    const IRect& bar = rect();
    context.fillRect(bar, kProgressTroughArgb, 1.0);
    const int unfilled = static_cast<int>((100 - percent) * scale_.load());
    context.fillRect({bar.left, bar.top, bar.right - unfilled, bar.bottom}, kProgressFillArgb, 1.0);
}

}  // namespace tessivane
