// What the remote's window costs while nothing happens: CPU share and
// wake-ups a second (context switches of all the process's threads) over
// 10 s, beside a bare Qt window of the same size measured in the same run.
// Qt's offscreen platform; the controller's threads on the real serial
// library, cabled to a pseudo-terminal whose far end stays quiet. Prints
// figures only.
#include <dirent.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QTimer>

#include "app/window/main_window.h"
#include "bench/bare_window.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "gui/panel.h"
#include "platform/serial_port_lib.h"
#include "platform/wait_clock.h"
#include "tests/platform/pseudo_terminal.h"
#include "tests/support/fakes.h"

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Every time a thread of this process went to sleep or was preempted: each
// is one wake-up.
long contextSwitches() {
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    closedir(tasks);
    return total;
}

struct Idle {
    double cpuShare;  // percent of one core
    double wakeupsPerSecond;
};

// Lets start-up work settle for 1 s, then measures 10 s of the event loop.
Idle measureIdle() {
    QTimer::singleShot(1000, Qt::PreciseTimer, [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpuBefore = processCpuSeconds();
    const long switchesBefore = contextSwitches();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(10000, Qt::PreciseTimer, [] { QApplication::exit(0); });
    QApplication::exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // The two timers' own wake-ups are the measurement's, not the window's.
    const long switches = contextSwitches() - switchesBefore;
    return {100.0 * (processCpuSeconds() - cpuBefore) / wall, static_cast<double>(switches) / wall};
}

void print(const char* what, const Idle& idle) {
    std::printf("%-34s %6.3f %% of one core, %6.1f wake-ups a second\n", what, idle.cpuShare,
                idle.wakeupsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessivane;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    Idle bare{};
    {
        bench::BareWindow window;
        window.show();
        bare = measureIdle();
    }

    testing::PseudoTerminal unitLine;  // nobody talks on it: an idle link
    testing::EventLog log;
    LibSerialPort port;
    SteadyWaitClock clock;
    testing::RecordingMessageBox box(log);
    AppSettings settings;
    settings.serialPort = unitLine.nameUnderDev();
    if (!openSerialLink(port, settings, box)) {
        std::fprintf(stderr, "idle_window_bench: cannot open %s\n",
                     unitLine.nameUnderDev().c_str());
        return 1;
    }
    // The panel's actions reach the controller as the program's do. The
    // panel outlives the controller, which reports to it from its threads.
    TessivaneController* pressTo = nullptr;
    PanelActions actions;
    actions.press = [&pressTo](int key) { pressTo->press(key); };
    actions.requestScreen = [&pressTo] { pressTo->scheduleScreenRequest(0); };
    actions.screenSwitched = [&pressTo] { pressTo->screenUpdateSwitched(); };
    Panel panel(std::move(actions));
    ControllerDeps deps(port, settings, clock, box);
    deps.targets = panel.targets();
    deps.linkMode = LinkMode::Serial;
    auto controller = std::make_unique<TessivaneController>(std::move(deps));
    pressTo = controller.get();
    const SettingsWriter inMemory;
    MainWindow window(panel, settings, inMemory);
    window.show();
    window.applyStartupCheckMarks();
    const Idle remote = measureIdle();

    print("bare Qt window:", bare);
    print("remote's window, idle serial link:", remote);
    std::printf("limits: under 10 wake-ups a second and 0.1 %% of one core\n");
    return 0;
}
