// The idle tessivane-remote --demo's wake-ups, counted from outside the
// process: once its window is up and 2 s have let start-up work settle, the
// context switches of all its threads over 10 s. Nothing touches the window
// or the line meanwhile.
// usage: idle_demo_wakeups REMOTE
// Prints "idle demo: W wake-ups a second (N context switches in S s)".
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/process_figures.h"
#include "bench/remote_settings_folder.h"
#include "bench/tool_failure.h"
#include "bench/window_program.h"
#include "bench/x_screen.h"

int main(int argc, char** argv) {
    using namespace tessivane::bench;
    return runTool("idle_demo_wakeups", [&] {
        if (argc != 2) {
            throw ToolFailure("usage: idle_demo_wakeups REMOTE");
        }
        XScreen screen;
        RemoteSettingsFolder folder;
        ShownWindow demo = showWindowProgram(screen, {argv[1], "--demo"}, {folder.environment()});
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const pid_t pid = demo.process->pid();
        const auto before = contextSwitches(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const auto after = contextSwitches(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        if (!before || !after || !demo.process->running()) {
            throw ToolFailure("tessivane-remote --demo ended while it was watched");
        }
        const long switches = *after - *before;
        std::printf("idle demo: %.2f wake-ups a second (%ld context switches in %.1f s)\n",
                    static_cast<double>(switches) / seconds, switches, seconds);
        return 0;
    });
}
