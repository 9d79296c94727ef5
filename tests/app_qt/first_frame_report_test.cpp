// The start-up measuring aid: the figures it reads from /proc, the paint it
// waits for, and the program that reports and quits by itself.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QProcess>
#include <QTest>
#include <QWidget>

#include "app/startup/first_frame_report.h"

namespace tessivane {
namespace {

double bootClockMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Taken before main: the process began no later than this.
const double kStaticInitMs = bootClockMs();
constexpr double kClockTickMs = 10.0;

struct Report {
    double ms = -1.0;
    long kib = -1;
};

// The one line scripts/bench.sh reads, and nothing else; empty otherwise.
std::optional<Report> parseReport(const std::string& printed) {
    Report report;
    int end = 0;
    const int read = std::sscanf(printed.c_str(),
                                 "first frame: %lf ms after process start, resident %ld KiB\n%n",
                                 &report.ms, &report.kib, &end);
    if (read != 2 || end != static_cast<int>(printed.size())) {
        return std::nullopt;
    }
    return report;
}

// A wrong field of /proc/self/stat would give the machine's uptime, a
// duration in ticks or nonsense: none lands this close to the process's start.
TEST(ProcessFigures, TimeSinceStartCoversEverythingSinceStaticInitialisation) {
    const auto elapsed = msSinceProcessStart();
    const double sinceInit = bootClockMs() - kStaticInitMs;
    ASSERT_TRUE(elapsed.has_value());
    EXPECT_GE(*elapsed, sinceInit - kClockTickMs);
    EXPECT_LT(*elapsed, sinceInit + 60'000.0) << "more than a minute before main";
}

// Address space reserved but never touched is not resident; touched pages are.
TEST(ProcessFigures, ResidentMemoryCountsTouchedPagesOnly) {
    constexpr std::size_t kBytes = 64u << 20;
    const auto before = residentKiB();
    ASSERT_TRUE(before.has_value());
    char* block = static_cast<char*>(::operator new(kBytes));
    const auto reserved = residentKiB();
    std::memset(block, 1, kBytes);
    asm volatile("" : : "r"(block) : "memory");  // the pages stay written
    const auto touched = residentKiB();
    ::operator delete(block);
    ASSERT_TRUE(reserved && touched);
    EXPECT_LT(*reserved - *before, 16 * 1024);
    EXPECT_GT(*touched - *before, 48 * 1024);
}

// Paints before the frame is drawn are not the first frame; later ones are
// not reported again.
TEST(FirstFrameReport, ReportsTheFirstPaintAfterTheFrameIsDrawnOnce) {
    QWidget widget;
    widget.resize(100, 80);
    int paints = 0;
    new PaintWatch(widget, [&paints](const QRect&) { ++paints; });
    bool drawn = false;
    int quits = 0;
    testing::internal::CaptureStdout();
    reportFirstFrame(
        widget, [&drawn] { return drawn; }, [&quits] { ++quits; });
    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&paints] { return paints >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);

    drawn = true;
    widget.update();
    ASSERT_TRUE(QTest::qWaitFor([&quits] { return quits == 1; }));
    const int paintsAtReport = paints;
    widget.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints > paintsAtReport; }));
    QCoreApplication::processEvents();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(quits, 1);
    const auto report = parseReport(printed);
    ASSERT_TRUE(report.has_value()) << printed;
    EXPECT_GE(report->ms, 0.0);
    EXPECT_GT(report->kib, 0);
}

// The program itself: the variable makes it print its one line and end by
// itself, as scripts/bench.sh expects.
TEST(FirstFrameReport, RemoteDemoReportsItsFirstFrameAndQuits) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert(kReportFirstFrameVariable, "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(TESSIVANE_REMOTE_PATH), {"--demo"});
    ASSERT_TRUE(process.waitForStarted(15000));
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "the program did not quit after its first frame";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const std::string printed = process.readAllStandardOutput().toStdString();
    const auto report = parseReport(printed);
    ASSERT_TRUE(report.has_value()) << printed;
    EXPECT_GT(report->ms, 0.0);
    EXPECT_GT(report->kib, 0);
}

}  // namespace
}  // namespace tessivane
