// The real program's road from a screen request to pixels on its window, with
// the simulated unit answering at no line-rate limit: RemoteApp's own demo
// start-up, the request asked of its controller with no delay and written on
// its serial port by the poll thread, the dump back through the serial worker,
// the decoder and the screen display, and the LCD's repaint through to the
// window. Prints one line per refresh, the rate, and resident
// memory after start-up and after the refreshes; asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <QApplication>
#include <QTimer>

#include "app/remote_app.h"
#include "app/startup/first_frame_report.h"
#include "gui/panel.h"
#include "platform/backend_module.h"
#include "platform/qt/panel_widget.h"

namespace {

using namespace tessivane;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kRefreshes = 1000;
// Whatever the start-up itself asked of the unit has been answered by then.
constexpr int kSettleMs = 1000;
constexpr int kRefreshGiveUpMs = 3000;

class RefreshDriver {
  public:
    explicit RefreshDriver(RemoteApp& remote)
        : remote_(remote), panel_(remote.mainWindow()->panel()) {
        const IRect& area = remote.panel()->screenDisplay().rect();
        displayArea_ = QRect(area.left, area.top, area.width(), area.height());
        giveUp_.setSingleShot(true);
        QObject::connect(&giveUp_, &QTimer::timeout, [this] { fail("no refresh came"); });
        new PaintWatch(panel_, [this](const QRect& painted) { onPainted(painted); });
    }

    int exitCode() const { return exitCode_; }

  private:
    void onPainted(const QRect& painted) {
        if (!started_ && !panel_.graphics().hasDirtyControls()) {
            started_ = true;
            std::printf("resident after start-up: %ld KiB\n", residentKiB().value_or(-1));
            QTimer::singleShot(kSettleMs, [this] {
                runStart_ = Clock::now();
                requestScreen();
            });
            return;
        }
        if (!waiting_ || !painted.intersects(displayArea_)) {
            return;
        }
        waiting_ = false;
        std::printf("refresh: %.3f ms\n", Ms(Clock::now() - requestedAt_).count());
        if (++done_ < kRefreshes) {
            requestScreen();
            return;
        }
        giveUp_.stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - runStart_).count();
        std::printf("refreshes a second: %.1f\n", kRefreshes / seconds);
        std::printf("resident after %d refreshes: %ld KiB\n", kRefreshes,
                    residentKiB().value_or(-1));
        remote_.requestQuit();
    }

    // As a double click on the LCD asks for it, but with the user's screen
    // request delay taken back out: the poll thread writes it at once.
    void requestScreen() {
        waiting_ = true;
        giveUp_.start(kRefreshGiveUpMs);
        requestedAt_ = Clock::now();
        remote_.controller()->scheduleScreenRequest(-remote_.settings().screenRequestDelay.get());
    }

    void fail(const char* why) {
        std::fprintf(stderr, "refresh_bench: %s after %d refreshes\n", why, done_);
        exitCode_ = 1;
        remote_.requestQuit();
    }

    RemoteApp& remote_;
    PanelWidget& panel_;
    QRect displayArea_;
    QTimer giveUp_;
    bool started_ = false;
    bool waiting_ = false;
    int done_ = 0;
    int exitCode_ = 0;
    Clock::time_point runStart_;
    Clock::time_point requestedAt_;
};

}  // namespace

int main(int argc, char** argv) {
    tessivane::setBackendModuleFolder(TESSIVANE_MODULE_DIR);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    RemoteApp remote(std::cerr);
    remote.startDemo(std::numeric_limits<double>::infinity());
    RefreshDriver driver(remote);
    const int code = remote.run();
    std::fflush(stdout);
    return code != 0 ? code : driver.exitCode();
}
