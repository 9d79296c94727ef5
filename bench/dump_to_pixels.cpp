// A dump's last byte to the LCD's pixels changing on the X server, taken
// from outside the process: the tool plays the unit on a pseudo-terminal,
// runs tessivane-remote on it with the mirror following the unit (so the
// remote asks for the screen by itself, about once a second), changes the
// unit's screen before each answer, and after the dump's last byte reads the
// LCD's area of the window until its pixels differ.
// usage: dump_to_pixels REMOTE TRIALS
// Prints a line a trial: "dump to pixels: MS ms".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/panel_on_screen.h"
#include "bench/remote_settings_folder.h"
#include "bench/tool_failure.h"
#include "bench/unit_line.h"
#include "bench/window_program.h"
#include "bench/x_screen.h"
#include "gui/panel_layout.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"

namespace tessivane::bench {
namespace {

// The screen is read when the server reports drawing; this only bounds the
// wait should a report ever go missing.
constexpr auto kQuietRead = std::chrono::milliseconds(50);
// The remote's next look comes a second after a dump; a request missing
// for longer means the remote has stopped asking.
constexpr auto kRequestLimit = std::chrono::seconds(5);
constexpr auto kPixelsLimit = std::chrono::seconds(2);
// Between the bulk of the dump and its last byte: long enough for the remote
// to have read the bulk, well short of the 50 ms after which it takes a
// quiet line for the end of a transfer.
constexpr auto kBeforeLastByte = std::chrono::milliseconds(15);

// Turning the unit to another page redraws most of its screen.
int pageKey(int trial) {
    static const char* const kPages[] = {"Program", "Parameter", "Setup", "Levels"};
    return *keyIndexByName(kPages[trial % std::size(kPages)]);
}

LineMessage nextScreenRequest(UnitLine& line, ChildProcess& remote) {
    const auto deadline = Clock::now() + kRequestLimit;
    while (auto message = line.next(deadline)) {
        if (message->isScreenRequest()) {
            return *message;
        }
    }
    remote.requireRunning();
    throw ToolFailure("the remote asked for no screen within 5 s");
}

// Answers the request with a dump of the unit's screen: milliseconds from
// writing the dump's last byte to the first read that saw `lcd` change.
double answer(XScreen& screen, UnitLine& line, const LineMessage& request, const ScreenArea& lcd) {
    const std::vector<std::uint8_t> dump = line.unit().feed(request.bytes).bytes;
    if (dump.size() != kDumpLength) {
        throw ToolFailure("the simulated unit answered with " + std::to_string(dump.size()) +
                          " bytes, not a dump");
    }
    line.send({dump.begin(), dump.end() - 1});
    std::this_thread::sleep_for(kBeforeLastByte);
    const Pixels before = screen.grab(lcd);
    line.send({dump.back()});
    const auto lastByte = Clock::now();
    const auto changed = screen.waitForChange(before, kQuietRead, lastByte + kPixelsLimit);
    if (!changed) {
        throw ToolFailure("the LCD's pixels did not change within 2 s of a dump's last byte");
    }
    return std::chrono::duration<double, std::milli>(*changed - lastByte).count();
}

}  // namespace
}  // namespace tessivane::bench

int main(int argc, char** argv) {
    using namespace tessivane;
    using namespace tessivane::bench;
    return runTool("dump_to_pixels", [&] {
        const int trials = argc == 3 ? std::atoi(argv[2]) : 0;
        if (trials < 1) {
            throw ToolFailure("usage: dump_to_pixels REMOTE TRIALS");
        }
        XScreen screen;
        UnitLine line;
        RemoteSettingsFolder folder;
        folder.writeSerialSettings(line.devicePath(),
                                   [](AppSettings& settings) { settings.followUnit = 1; });
        ShownWindow remote = showWindowProgram(screen, {argv[1]}, {folder.environment()});
        const ScreenArea lcd =
            onScreen(panelArea(screen.windowArea(remote.window.id)), kScreenDisplayRect);
        // The answer to the request made at start-up also waits for the
        // first frame, which is no dump's doing.
        line.unit().pressOnPanel(pageKey(0));
        answer(screen, line, nextScreenRequest(line, *remote.process), lcd);
        for (int trial = 1; trial <= trials; ++trial) {
            const LineMessage request = nextScreenRequest(line, *remote.process);
            line.unit().pressOnPanel(pageKey(trial));
            std::printf("dump to pixels: %.3f ms\n", answer(screen, line, request, lcd));
            std::fflush(stdout);
        }
        return 0;
    });
}
