// Start-up as the user sees it, taken from outside the process on the X
// server: from just before the fork to the first read of the screen in which
// the program's new window no longer shows what was there before, then its
// resident memory 300 ms later. The rounds alternate the remote on a serial
// link, the remote's --demo, the bare Qt window and the remote at GUI scale 2,
// so that a slow spell of the machine falls on all of them alike.
// usage: first_frame_on_screen REMOTE BARE_WINDOW ROUNDS
// Prints a line a start: "KIND: MS ms to the first frame, resident KIB KiB,
// window WxH".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_figures.h"
#include "bench/remote_settings_folder.h"
#include "bench/tool_failure.h"
#include "bench/window_program.h"
#include "bench/x_screen.h"
#include "tests/platform/pseudo_terminal.h"

namespace tessivane::bench {
namespace {

// The screen is read when the server reports drawing; this only bounds the
// wait should a report ever go missing.
constexpr auto kQuietRead = std::chrono::milliseconds(50);
constexpr auto kFirstFrameLimit = std::chrono::seconds(30);
constexpr auto kSettleBeforeMemory = std::chrono::milliseconds(300);

enum class Kind { Serial, Demo, Bare, SerialScale2 };
constexpr Kind kKinds[] = {Kind::Serial, Kind::Demo, Kind::Bare, Kind::SerialScale2};

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Serial:
            return "serial";
        case Kind::Demo:
            return "demo";
        case Kind::Bare:
            return "bare";
        case Kind::SerialScale2:
            return "serial-scale-2";
    }
    return "";
}

struct Programs {
    std::string remote;
    std::string bare;
};

void measureStart(XScreen& screen, const Programs& programs, Kind kind) {
    // The serial kinds' port: a line the tool holds and never answers on, so
    // that every start finds the same quiet unit.
    std::optional<testing::PseudoTerminal> line;
    RemoteSettingsFolder folder;
    std::vector<std::string> argv{programs.remote};
    if (kind == Kind::Serial || kind == Kind::SerialScale2) {
        line.emplace();
        folder.writeSerialSettings(line->devicePath());
        if (kind == Kind::SerialScale2) {
            folder.writeGuiScale(2.0);
        }
    } else if (kind == Kind::Demo) {
        argv.push_back("--demo");
    } else {
        argv = {programs.bare};
    }

    const Pixels before = screen.grab(screen.bounds());
    ShownWindow shown = showWindowProgram(screen, argv, {folder.environment()});
    const auto changed = screen.waitForChange(before.crop(screen.visiblePart(shown.window.area)),
                                              kQuietRead, shown.started + kFirstFrameLimit);
    if (!changed) {
        throw ToolFailure(std::string(kindName(kind)) + ": the window's pixels never changed");
    }
    std::this_thread::sleep_for(kSettleBeforeMemory);
    shown.process->requireRunning();
    const auto resident = residentKiB(shown.process->pid());
    if (!resident) {
        throw ToolFailure("no resident memory in /proc for " + shown.process->name());
    }
    const ScreenArea settled = screen.windowArea(shown.window.id);
    shown.process->stop();
    std::printf("%s: %.1f ms to the first frame, resident %ld KiB, window %dx%d\n", kindName(kind),
                std::chrono::duration<double, std::milli>(*changed - shown.started).count(),
                *resident, settled.width, settled.height);
    std::fflush(stdout);
}

}  // namespace
}  // namespace tessivane::bench

int main(int argc, char** argv) {
    using namespace tessivane::bench;
    return runTool("first_frame_on_screen", [&] {
        const int rounds = argc == 4 ? std::atoi(argv[3]) : 0;
        if (rounds < 1) {
            throw ToolFailure("usage: first_frame_on_screen REMOTE BARE_WINDOW ROUNDS");
        }
        XScreen screen;
        const Programs programs{argv[1], argv[2]};
        for (int round = 0; round < rounds; ++round) {
            for (const Kind kind : kKinds) {
                measureStart(screen, programs, kind);
            }
        }
        return 0;
    });
}
