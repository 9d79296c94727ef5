// tessivane-remote: the remote's window.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/remote_app.h"
#include "app/remote_options.h"
#include "app/signal_quit.h"
#include "platform/debug_trace.h"

namespace {

constexpr const char* kVersion = "1.2.1";

int runRemote(int argc, char** argv, const tessivane::RemoteOptions& options) {
    QApplication application(argc, argv);
    // The main window ends the program itself; boxes shown before it must not.
    QApplication::setQuitOnLastWindowClosed(false);
    tessivane::RemoteApp remote;
    tessivane::SignalQuitNotifier quitOnSignal([&remote] { remote.requestQuit(); });
    if (options.demo) {
        remote.startDemo();
    } else if (!remote.startWithUserSettings()) {
        return 1;
    }
    return remote.run();
}

}  // namespace

int main(int argc, char** argv) {
    const auto options =
        tessivane::parseRemoteOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << tessivane::kRemoteUsage;
        return 2;
    }
    if (options->help) {
        std::cout << tessivane::kRemoteUsage;
        return 0;
    }
    if (options->version) {
        std::cout << kVersion << "\n";
        return 0;
    }
    try {
        return runRemote(argc, argv, *options);
    } catch (const std::exception& error) {
        // An escaped failure ends the program quietly, as a normal exit.
        tessivane::debugTrace(std::string("tessivane-remote: ") + error.what());
        return 0;
    }
}
