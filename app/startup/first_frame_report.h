// Measuring aids for the start-up benchmark, kept out of the program's own
// work: with TESSIVANE_REPORT_FIRST_FRAME=1 in the environment the program
// prints one line saying how long after its process began the panel's first
// frame reached the window, and its resident memory then, and quits. The
// benchmarks' bare Qt window prints the same line, so the two compare.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QRect>

class QWidget;

namespace tessivane {

inline constexpr const char* kReportFirstFrameVariable = "TESSIVANE_REPORT_FIRST_FRAME";

bool firstFrameReportWanted();

// Milliseconds since the kernel started this process, so the dynamic loader
// and Qt's start-up count too; empty when /proc cannot tell. The kernel keeps
// the start in clock ticks (10 ms), which truncates it: the figure is up to
// a tick late, the same for every program measured this way.
std::optional<double> msSinceProcessStart();
// Resident memory (VmRSS) in KiB; empty when /proc cannot tell.
std::optional<long> residentKiB();

// Calls `painted` with the painted rectangle once each paint of `widget` is
// through: queued behind the paint event, so the backing store has been
// flushed to the window by then. Owned by the widget.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget& widget, std::function<void(const QRect&)> painted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QRect&)> painted_;
};

// The first paint of `widget` after which `drawn` holds prints the report
// line on standard output; then `quit` runs.
void reportFirstFrame(QWidget& widget, std::function<bool()> drawn, std::function<void()> quit);

}  // namespace tessivane
