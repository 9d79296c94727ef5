#include "served/served_service.h"

#include <optional>
#include <string>

#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "platform/inotify_device_watch.h"
#include "platform/port_name.h"
#include "platform/wait_clock.h"
#include "protocol/program_change.h"
#include "served/exit_status.h"
#include "served/message_lines.h"
#include "served/start_link_retry.h"
#include "web/web_link.h"
#include "web/web_remote.h"

namespace tessivane::served {

namespace {

constexpr const char* kProgram = "tessivane-served";

// Where the server binds, as the listening line names it.
std::string listenAddress(WebRemoteMode mode) {
    return mode == WebRemoteMode::LocalNetwork ? "0.0.0.0" : "127.0.0.1";
}

}  // namespace

int runService(const ServiceSetup& setup, std::ostream& out, std::ostream& err,
               const std::function<void()>& waitForQuit) {
    MessageLines messages(kProgram, err);
    const std::string linkDescription =
        describeLink(LinkMode::Serial, setup.settings.serialPort.view());
    if (setup.traffic != nullptr) {
        setup.traffic->link(linkDescription);
    }
    // Opened before the controller, as the window does: the controller takes
    // over an open port, or knows why it is not.
    const SerialLineSettings line = serialLineSettings(setup.settings);
    const std::string openFailure = reopenSerialPort(setup.port, line);
    if (!openFailure.empty()) {
        messages.show(kAppCaption, openFailure);
    }

    // The page's actions reach the controller made below; the server calls
    // them only once it listens, which is after.
    TessivaneController* controller = nullptr;
    WebRemoteActions actions;
    actions.press = [&controller](int key) { controller->press(key); };
    actions.programChange = [&controller](const std::string& number) {
        controller->run(programChangeSteps(number));
    };
    WebRemote web(std::move(actions), setup.traffic);
    web.setLinkDescription(linkDescription);
    if (!openFailure.empty()) {
        // The cause alone ("ttyUSB0 does not exist"), as the notes name a link.
        web.showStaleNote(oneLineMessage(failureCause(openFailure)));
    }

    SteadyWaitClock clock;
    InotifyDeviceWatch controllerWatch;
    ControllerDeps deps(setup.port, setup.settings, clock, messages);
    deps.targets.screen = &web;
    deps.targets.staleNote = &web;
    deps.linkMode = LinkMode::Serial;
    deps.trafficLog = setup.traffic;
    deps.deviceWatch = &controllerWatch;
    deps.serialOpenFailure = failureCause(openFailure);
    TessivaneController running(std::move(deps));
    controller = &running;

    InotifyDeviceWatch retryWatch;
    std::optional<StartLinkRetry> retry;
    if (setup.port.isOpen()) {
        running.scheduleScreenRequest(0);
    } else {
        retry.emplace(setup.port, retryWatch, devicePathForPortName(line.port),
                      [&running, line] { running.openSerialLink(line); });
    }

    if (const std::string refused = web.apply(setup.web); !refused.empty()) {
        err << kProgram << ": " << refused << std::endl;
        return kExitCannot;
    }
    const std::uint16_t port = web.listeningPort().value_or(setup.web.port);
    if (setup.printLink) {
        out << webRemoteLink(webLinkHost(setup.web.mode), port, setup.web.token) << "\n";
    }
    out << kProgram << ": listening on " << listenAddress(setup.web.mode) << ":" << port
        << std::endl;

    waitForQuit();
    // The browsers go first: nothing they send may reach a controller that
    // is ending. The controller's destructor then ends its threads.
    web.stop();
    retry.reset();
    running.beginShutdown();
    return 0;
}

}  // namespace tessivane::served
