// The thin bar under BYPASS that fills while a screen dump arrives over the
// serial link; hidden at 0 percent.
#pragma once

#include <atomic>

#include "controller/controller_targets.h"
#include "platform/plug/icontrol.h"

namespace tessivane {

class ScreenDownloadProgressBarControl : public IControl, public ProgressTarget {
  public:
    ScreenDownloadProgressBarControl();

    // Any thread: above 100 shows 99, below 0 hides the bar.
    void setProgress(int percent) override;
    int percentage() const { return percentage_.load(); }

    void draw(IDrawContext& context) override;
    void onScale(double scale) override { scale_.store(scale); }

  private:
    std::atomic<int> percentage_{0};
    std::atomic<double> scale_{1.0};
};

}  // namespace tessivane
