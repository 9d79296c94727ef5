#include "cli/cli_session.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/ascii_screen.h"
#include "cli/braille_screen.h"
#include "cli/cli_targets.h"
#include "cli/cli_wording.h"
#include "cli/observed_serial_port.h"
#include "controller/link_timing.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "gui/screen_png.h"
#include "protocol/program_change.h"

namespace tessivane::cli {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(10);

// The controller's message boxes become the command's error: the first one
// is reported, on one line in the command line's own words, and no box ever
// waits for a user.
class ErrorCollector : public MessageBox {
  public:
    void show(const std::string&, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!first_) {
            first_ = cliWording(text);
        }
    }
    std::optional<std::string> first() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> first_;
};

struct Session {
    const CliOptions& options;
    ObservedSerialPort& port;
    ErrorCollector& errors;
    CliTargets& shown;
    TessivaneController& controller;
    CliLimits limits;

    // Each key goes out one poll pass after the one before.
    bool pressKeys() {
        shown.screenSwitch.set(false);
        controller.screenUpdateSwitched();
        for (std::size_t i = 0; i < options.keys.size(); ++i) {
            controller.press(options.keys[i]);
            const int sent = static_cast<int>(i) + 1;
            const auto deadline = Clock::now() + limits.screenTimeout;
            while (port.keyMessagesWritten() < sent && !errors.first()) {
                if (Clock::now() > deadline) {
                    return false;
                }
                std::this_thread::sleep_for(kPollStep);
            }
            if (errors.first()) {
                return false;
            }
        }
        return true;
    }

    // Counted from the command's first screen request, not from its latest:
    // the controller asks again after every short reply, which put the end
    // off for as long as the unit answered short. The few repeats it may
    // send (limits.reRequests) each get a short time for their answer.
    Clock::time_point screenDeadline(Clock::time_point waitStart) const {
        const auto first = port.firstScreenRequest().value_or(waitStart);
        const auto last = port.lastScreenRequest().value_or(first);
        return std::max(first + limits.screenTimeout, last + limits.reRequestAnswerTime);
    }

    // A dump shows as soon as it is whole, but the answer may go on with
    // another (two dumps for one request: the second is the unit's screen).
    // The picture is the last one shown once the line has been quiet for the
    // serial worker's pause.
    std::optional<ScreenImage> awaitScreen(int installsBefore) {
        const auto waitStart = Clock::now();
        while (shown.screen.installCount() == installsBefore && !errors.first()) {
            if (Clock::now() > screenDeadline(waitStart)) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(kPollStep);
        }
        while (!errors.first() && Clock::now() <= screenDeadline(waitStart)) {
            const auto lastBytes = port.lastBytesRead();
            if (!lastBytes || Clock::now() - *lastBytes >= kLineQuietPause) {
                break;
            }
            std::this_thread::sleep_for(kPollStep);
        }
        if (errors.first()) {
            return std::nullopt;
        }
        return shown.screen.latest();
    }

    // The screen's time limit counts from the sequence's own request at its
    // end: the sequence's pauses alone outlast a short limit. A key that
    // could not be sent ends the wait early, its error being the command's
    // answer; the flag outlives such a wait.
    void runProgramChange() {
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        controller.run(programChangeSteps(options.programNumber), [ended] { ended->store(true); });
        while (!ended->load() && !errors.first()) {
            std::this_thread::sleep_for(kPollStep);
        }
    }
};

// Says how often the unit was asked when it was asked more than once: a unit
// that answers short is asked again by the controller.
std::string noScreenText(const ObservedSerialPort& port, const CliLimits& limits) {
    std::string text =
        "no screen from the unit within " + std::to_string(limits.screenTimeout.count()) + " ms";
    const int sent = std::min(port.screenRequestsAsked(), 1 + limits.reRequests);
    if (sent > 1) {
        text += " (asked " + std::to_string(sent) + " times)";
    }
    return text;
}

int fail(std::ostream& err, const std::string& what) {
    err << "tessivane-cli: " << what << "\n";
    return 1;
}

int writeScreen(const CliOptions& options, const ScreenImage& image, std::ostream& out,
                std::ostream& err) {
    if (options.pngPath) {
        if (const std::error_code cause =
                saveScreenPng(image.bitmap, options.pngScale, *options.pngPath)) {
            return fail(err, "cannot write " + *options.pngPath + ": " + cause.message());
        }
    }
    if (options.ascii) {
        out << asciiScreen(image.bitmap);
    }
    if (options.text) {
        out << brailleScreen(image.bitmap);
    }
    return 0;
}
}  // namespace

AppSettings withSerialOverrides(AppSettings settings, const CliOptions& options) {
    if (options.port)
        settings.serialPort = *options.port;
    if (options.baudRate)
        settings.baudRate = *options.baudRate;
    if (options.dataBits)
        settings.dataBits = *options.dataBits;
    if (options.stopBits)
        settings.stopBits = *options.stopBits;
    if (options.parity)
        settings.parity = *options.parity;
    if (options.flowControl)
        settings.flowControl = *options.flowControl;
    return settings;
}

int runCliCommand(const CliOptions& options, SerialPort& rawPort, const AppSettings& settings,
                  std::ostream& out, std::ostream& err, CliLimits limits, TrafficLog* traffic) {
    if (traffic != nullptr) {
        traffic->link(describeLink(LinkMode::Serial, settings.serialPort.view()));
    }
    ObservedSerialPort port(rawPort);
    port.limitScreenRequests(1 + limits.reRequests);
    ErrorCollector errors;
    if (!openSerialLink(port, settings, errors)) {
        return fail(err, *errors.first());
    }
    SteadyWaitClock clock;
    CliTargets shown;
    ControllerDeps deps(port, settings, clock, errors);
    deps.targets = shown.targets();
    deps.linkMode = LinkMode::Serial;
    deps.trafficLog = traffic;
    // Its end ends every wait of its threads, on the clock and on the port.
    TessivaneController controller(std::move(deps));
    Session session{options, port, errors, shown, controller, limits};

    if (options.command == Command::Press) {
        if (!session.pressKeys()) {
            return fail(err, errors.first().value_or("the keys could not be sent"));
        }
        return 0;
    }
    shown.screenSwitch.set(true);
    controller.screenUpdateSwitched();
    const int installsBefore = shown.screen.installCount();
    if (options.command == Command::Program) {
        session.runProgramChange();
    } else {
        controller.scheduleScreenRequest(0);
    }
    const auto image = session.awaitScreen(installsBefore);
    if (!image) {
        return fail(err, errors.first().value_or(noScreenText(port, limits)));
    }
    return options.command == Command::Screen ? writeScreen(options, *image, out, err) : 0;
}

}  // namespace tessivane::cli
