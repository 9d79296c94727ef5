/*
 * Measures how long the process took to show a usable first frame. PaintWatch filters a widget's
 * events and queues a callback behind each paint; reportFirstFrame() uses it to test `drawn` and,
 * at the first success, prints the time since process start and the resident memory, then quits.
 * Both figures come from /proc, and a figure that cannot be read is printed as -1.
 */
#include "app/startup/first_frame_report.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

namespace tessivane {

namespace {

// Field 22 of /proc/self/stat, counted after the command name, which may
// itself hold spaces and parentheses: so the count starts at the last ')'.
std::optional<long long> startTicksSinceBoot() {
    std::ifstream file("/proc/self/stat");
    std::string stat;
    std::getline(file, stat);
    const auto nameEnd = stat.rfind(')');
    // Also the way out when the file could not be opened, since the line is then empty.
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    // The rest starts with field 3, the state: "42 (a) b) S 1 ..." leaves " S 1 ...". Skipping 19
    // fields makes the next read field 22.
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    constexpr int kFieldsBeforeStartTime = 19;  // fields 3 to 21
    // A line that is too short stops the loop early, and the failed stream then makes the read of
    // `ticks` fail too.
    for (int i = 0; i < kFieldsBeforeStartTime && fields >> field; ++i) {
    }
    long long ticks = 0;
    if (!(fields >> ticks)) {
        return std::nullopt;
    }
    return ticks;
}

}  // namespace

bool firstFrameReportWanted() {
    const char* value = std::getenv(kReportFirstFrameVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The kernel counts the start on the boot-time clock, suspends included.
std::optional<double> msSinceProcessStart() {
    const auto ticks = startTicksSinceBoot();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ticks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return std::nullopt;
    }
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    // Ticks become milliseconds before the subtraction: at 100 ticks a second, a start at tick
    // 10000 is 100000 ms, so a clock of 100.5 s gives 500 ms.
    return nowMs - static_cast<double>(*ticks) * 1e3 / static_cast<double>(ticksPerSecond);
}

std::optional<long> residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // strtol skips the padding before the number and stops at the unit after it.
            return std::strtol(line.c_str() + std::strlen("VmRSS:"), nullptr, 10);
        }
    }
    return std::nullopt;
}

PaintWatch::PaintWatch(QWidget& widget, std::function<void(const QRect&)> painted)
    : QObject(&widget), painted_(std::move(painted)) {
    widget.installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // The rectangle is copied because the event is gone by the time the queued call runs.
        const QRect rect = static_cast<QPaintEvent*>(event)->rect();
        QMetaObject::invokeMethod(
            this, [this, rect] { painted_(rect); }, Qt::QueuedConnection);
    }
    // The base class returns false, so the widget still gets its paint.
    return QObject::eventFilter(watched, event);
}

void reportFirstFrame(QWidget& widget, std::function<bool()> drawn, std::function<void()> quit) {
    // Further paints may already be queued when `quit` runs; the flag keeps them from printing a
    // second line. It is shared because the lambda is const and std::function may copy it.
    auto done = std::make_shared<bool>(false);
    new PaintWatch(widget, [done, drawn = std::move(drawn), quit = std::move(quit)](const QRect&) {
        if (*done || !drawn()) {
            return;
        }
        *done = true;
        const auto elapsed = msSinceProcessStart();
        const auto resident = residentKiB();
        std::printf("first frame: %.3f ms after process start, resident %ld KiB\n",
                    elapsed.value_or(-1.0), resident.value_or(-1));
        std::fflush(stdout);
        quit();
    });
}

}  // namespace tessivane
