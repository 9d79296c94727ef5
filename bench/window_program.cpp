/*
 * Starts a program and waits for its window to be mapped; a start that fails ends in a ToolFailure
 * or in another attempt. Each attempt has its own process, start time and 30 s limit.
 */
#include "bench/window_program.h"

#include "bench/tool_failure.h"

namespace tessivane::bench {

ShownWindow showWindowProgram(XScreen& screen, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment) {
    constexpr int kAttempts = 3;
    constexpr auto kWindowLimit = std::chrono::seconds(30);
    for (int attempt = 1;; ++attempt) {
        // Maps left over from an earlier attempt are dropped before the start, or the wait could
        // take one of them for this process's window.
        screen.forgetEvents();
        ShownWindow shown;
        shown.started = Clock::now();
        shown.process = std::make_unique<ChildProcess>(argv, environment);
        ChildProcess& process = *shown.process;
        const auto window = screen.waitForMappedWindow(shown.started + kWindowLimit,
                                                       [&process] { return process.running(); });
        if (window) {
            shown.window = *window;
            return shown;
        }
        if (process.running()) {
            throw ToolFailure(process.name() + " showed no window within 30 s");
        }
        // Only a process that has ended and complained about the display is started again, and
        // only while attempts remain.
        if (attempt == kAttempts || !process.saidOnStderr("could not connect to display")) {
            const std::string said = process.lastErrorLine();
            throw ToolFailure(process.name() + " " + process.endText() +
                              " before showing a window" + (said.empty() ? "" : ": " + said));
        }
    }
}

}  // namespace tessivane::bench
