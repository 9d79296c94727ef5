// CPU time the remote's window uses while it sits idle: the main window on
// Qt's offscreen platform, the controller's threads on the real serial link
// to a simulated unit on a pseudo-terminal, for 10 s. Prints figures only.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "app/main_window.h"
#include "controller/serial_link.h"
#include "gui/build_panel.h"
#include "platform/serial_port_lib.h"
#include "platform/wait_clock.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/support/fakes.h"

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessivane;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit);
    testing::EventLog log;
    LibSerialPort port;
    SteadyWaitClock clock;
    testing::RecordingMessageBox box(log);
    AppSettings settings;
    settings.serialPort = server.slaveName();
    if (!openSerialLink(port, settings, box)) {
        std::fprintf(stderr, "idle_window_bench: cannot open %s\n", server.slaveName().c_str());
        return 1;
    }
    ControllerDeps deps(port, settings, clock, box);
    deps.buildPanel = buildPanel;
    deps.linkMode = LinkMode::Serial;
    auto controller = std::make_unique<TessivaneController>(std::move(deps));
    MainWindow window(*controller, settings, std::nullopt);
    window.show();
    window.applyStartupCheckMarks();

    // Start-up work (first paint, fonts) is not idle time.
    QTimer::singleShot(1000, Qt::PreciseTimer, [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(10000, Qt::PreciseTimer, [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    std::printf("idle window: %.3f s CPU over %.2f s wall (%.2f %% of one core)\n", cpu, wall,
                100.0 * cpu / wall);
    return 0;
}
