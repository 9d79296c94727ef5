// A real click to its key message's last byte at the unit, taken from
// outside the process: XTest presses the first button over a keypad key of
// tessivane-remote's window, and the tool, playing the unit on a
// pseudo-terminal, times from flushing the press to the server until the
// message's last byte is read. A plain Xlib client (plain_click_client) on a
// pseudo-terminal of its own is clicked in the same run, in turns with the
// remote, as the yardstick.
// usage: click_to_unit REMOTE PLAIN_CLIENT CLICKS
// Prints a line a click: "click remote: MS ms" or "click plain: MS ms".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/fake_pointer.h"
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

constexpr auto kMessageLimit = std::chrono::seconds(2);

// The keypad's digits: plain areas, pressed at the button's press, and with
// no screen refresh after them in a first run's settings.
std::vector<const KeyArea*> digitAreas() {
    std::vector<const KeyArea*> areas;
    for (const KeyArea& area : kKeyAreas) {
        if (area.pressIndex >= kOne && area.pressIndex <= kZero) {
            areas.push_back(&area);
        }
    }
    return areas;
}

struct Target {
    const char* name;
    ScreenArea panel;
    UnitLine& line;
    ChildProcess& process;
};

double click(FakePointer& pointer, Target& target, const KeyArea& key, int number) {
    const ScreenArea area = onScreen(target.panel, key.rect);
    pointer.moveTo(area.x + area.width / 2, area.y + area.height / 2);
    // The window has taken in the pointer's arrival; the gap also varies, so
    // that the clicks do not fall in step with any timer of the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + number * 7 % 30));
    const auto pressed = pointer.press();
    pointer.release();
    const auto message = target.line.nextKey(pressed + kMessageLimit);
    if (!message) {
        target.process.requireRunning();
        throw ToolFailure(std::string("a click on the ") + target.name +
                          " window sent no key message within 2 s");
    }
    const KeyMessage expected = buildKeyMessage(kKeyTable[key.pressIndex].word);
    if (!std::equal(expected.begin(), expected.end(), message->bytes.begin(),
                    message->bytes.end())) {
        throw ToolFailure(std::string("a click on ") + std::string(kKeyTable[key.pressIndex].name) +
                          " in the " + target.name + " window sent another key's message");
    }
    return std::chrono::duration<double, std::milli>(message->lastByte - pressed).count();
}

}  // namespace
}  // namespace tessivane::bench

int main(int argc, char** argv) {
    using namespace tessivane;
    using namespace tessivane::bench;
    return runTool("click_to_unit", [&] {
        const int clicks = argc == 4 ? std::atoi(argv[3]) : 0;
        if (clicks < 1) {
            throw ToolFailure("usage: click_to_unit REMOTE PLAIN_CLIENT CLICKS");
        }
        XScreen screen;
        FakePointer pointer(screen);
        UnitLine remoteLine;
        UnitLine plainLine;
        RemoteSettingsFolder folder;
        folder.writeSerialSettings(remoteLine.devicePath(), [](AppSettings& settings) {
            settings.updateOn[UpdateGroup::Numbers] = 0;
        });
        ShownWindow remote = showWindowProgram(screen, {argv[1]}, {folder.environment()});
        // The mirror's first look is answered before any click, so that
        // no dump is being drawn while a click is timed.
        if (!remoteLine.answerScreenRequest(Clock::now() + std::chrono::seconds(5))) {
            remote.process->requireRunning();
            throw ToolFailure("the remote asked for no screen at start-up");
        }
        ShownWindow plain =
            showWindowProgram(screen, {argv[2], plainLine.devicePath()}, {folder.environment()});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Target targets[] = {
            {"remote", panelArea(screen.windowArea(remote.window.id)), remoteLine, *remote.process},
            // The plain client's window is a panel, key areas and all.
            {"plain", screen.windowArea(plain.window.id), plainLine, *plain.process},
        };
        const std::vector<const KeyArea*> keys = digitAreas();
        for (int i = 0; i < clicks; ++i) {
            // Turns about, so that neither always follows the other.
            for (int turn = 0; turn < 2; ++turn) {
                Target& target = targets[(i + turn) % 2];
                const double ms = click(pointer, target, *keys[i % keys.size()], i);
                std::printf("click %s: %.3f ms\n", target.name, ms);
                std::fflush(stdout);
            }
        }
        return 0;
    });
}
