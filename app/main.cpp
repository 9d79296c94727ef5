// tessivane-remote: the remote's window.
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "app/remote_app.h"
#include "app/startup/first_frame_report.h"
#include "app/startup/remote_options.h"
#include "app/startup/signal_quit.h"
#include "controller/traffic_log_file.h"
#include "platform/debug_trace.h"
#include "platform/freed_memory.h"
#include "platform/guarded_main.h"
#include "platform/qt/panel_widget.h"
#include "update/app_version.h"

namespace {

constexpr const char* kProgram = "tessivane-remote";

// Finding the icon in the theme takes longer than a frame, and the window
// is more use on screen than its icon: the icon follows the first frame.
// So does handing back to the system what start-up used only for a moment
// (decoding the panel picture, setting up fonts and styles): the program sits
// open all day, and freed memory otherwise stays with it.
void afterFirstFrame(QWidget& panel) {
    auto watch = std::make_shared<QObject*>(nullptr);
    *watch = new tessivane::PaintWatch(panel, [watch](const QRect&) {
        if (*watch == nullptr) {
            return;
        }
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TESSIVANE_APP_ID)));
        tessivane::giveBackFreedMemory();
        std::exchange(*watch, nullptr)->deleteLater();
    });
}

int runRemote(int argc, char** argv, const tessivane::RemoteOptions& options,
              tessivane::TrafficLog* traffic) {
    QApplication application(argc, argv);
    // Ties the window to its installed desktop entry and icon: Wayland
    // compositors match windows to entries by this name, and under X11 the
    // window carries the icon itself.
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSIVANE_APP_ID));
    // The main window ends the program itself; boxes shown before it must not.
    QApplication::setQuitOnLastWindowClosed(false);
    tessivane::RemoteApp remote;
    remote.setTrafficLog(traffic);
    tessivane::SignalQuitNotifier quitOnSignal([&remote] { remote.requestQuit(); });
    if (options.demo) {
        remote.startDemo();
        quitOnSignal.setUserSignalHandler([&remote] { remote.toggleDemoUnitSilence(); });
    } else if (!remote.startWithUserSettings()) {
        return 1;
    }
    afterFirstFrame(remote.mainWindow()->panel());
    if (tessivane::firstFrameReportWanted()) {
        tessivane::PanelWidget& panel = remote.mainWindow()->panel();
        tessivane::reportFirstFrame(
            panel, [&panel] { return !panel.graphics().hasDirtyControls(); },
            [&remote] { remote.requestQuit(); });
    }
    return remote.run();
}

}  // namespace

int main(int argc, char** argv) {
    return tessivane::runGuarded(
        kProgram,
        [&] {
            const auto parsed =
                tessivane::parseRemoteOptions(std::vector<std::string>(argv + 1, argv + argc));
            if (!parsed.options) {
                std::cerr << kProgram << ": " << parsed.error << "\n" << tessivane::kRemoteUsage;
                return 2;
            }
            if (parsed.options->help) {
                std::cout << tessivane::kRemoteUsage;
                return 0;
            }
            if (parsed.options->version) {
                std::cout << tessivane::kVersionText << "\n";
                return 0;
            }
            // Refused before any window, like an argument not understood.
            tessivane::TrafficLogFile::Opened traffic;
            if (parsed.options->trafficLogPath) {
                traffic = tessivane::TrafficLogFile::open(*parsed.options->trafficLogPath);
                if (!traffic.log) {
                    std::cerr << kProgram << ": " << traffic.error << "\n";
                    return 2;
                }
            }
            try {
                return runRemote(argc, argv, *parsed.options, traffic.log.get());
            } catch (const std::exception& error) {
                tessivane::debugTrace(std::string(kProgram) + ": " + error.what());
                throw;
            }
        },
        std::cerr);
}
