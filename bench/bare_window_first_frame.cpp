// The bare Qt window's start-up: prints the same first-frame line as
// tessivane-remote with TESSIVANE_REPORT_FIRST_FRAME=1, then quits, so that
// scripts/bench.sh can set the remote's start-up beside what Qt alone costs.
#include <QApplication>

#include "app/startup/first_frame_report.h"
#include "bench/bare_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tessivane::bench::BareWindow window;
    window.show();
    tessivane::reportFirstFrame(
        window.panel(), [] { return true; }, [] { QApplication::exit(0); });
    return QApplication::exec();
}
