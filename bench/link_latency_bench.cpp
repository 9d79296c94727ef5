// Latencies of the controller on the real serial library, cabled through a
// pseudo-terminal to this program, which plays the unit and reads the bytes
// as they arrive: a press to its key message at the unit, a dump's last byte
// to the image installed, and bursts of 50 presses. Prints min, median and
// max of each figure beside its limit; asserts nothing.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "gui/panel_layout.h"
#include "platform/serial_port_lib.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/controller/test_panel.h"
#include "tests/platform/pseudo_terminal.h"
#include "tests/support/fakes.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// 115200 baud, 8 data bits, no parity, 2 stop bits: 11 bits a byte.
constexpr double kWireMsPerByte = 11.0 * 1000.0 / 115200.0;
// One display frame in milliseconds, printed as the limit for the time from a dump to its image.
constexpr double kFrameMs = 1000.0 / kFramesPerSecond;

// Takes the samples by value, so sorting leaves the caller's in run order. There must be at least
// one. With an even number the upper of the two middle values is the median: of 40 runs, index 20,
// the 21st smallest.
void printFigure(const char* what, std::vector<double> samples, const std::string& limit) {
    std::sort(samples.begin(), samples.end());
    std::printf("%-44s min %8.3f  median %8.3f  max %8.3f ms   (%s; %zu runs)\n", what,
                samples.front(), samples[samples.size() / 2], samples.back(), limit.c_str(),
                samples.size());
}

// The unit's end of the cable: reads whole messages (F0 ... F7) as they come.
class UnitEnd {
  public:
    explicit UnitEnd(int masterFd) : fd_(masterFd) {}

    // The next whole message, or an empty one after `limit`.
    std::vector<std::uint8_t> nextMessage(std::chrono::milliseconds limit) {
        // Fixed once, so a message that trickles in over several reads cannot stretch the wait
        // beyond the limit.
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const auto end = std::find(pending_.begin(), pending_.end(), kSysexEnd);
            // Looks at kept bytes before polling, since one read can bring several messages. Only
            // the bytes up to the first end byte go out; the rest stay for the next call.
            if (end != pending_.end()) {
                std::vector<std::uint8_t> message(pending_.begin(), end + 1);
                pending_.erase(pending_.begin(), end + 1);
                return message;
            }
            // The cast drops fractions, so with less than a millisecond left the wait is over. A
            // poll that fails ends it the same way as a timeout.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd watch{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            std::uint8_t buffer[256];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0) {
                pending_.insert(pending_.end(), buffer, buffer + got);
            }
        }
    }

  private:
    int fd_;
    // Bytes read but not yet returned. They outlive a call, so what one measurement leaves here is
    // the first thing the next one gets.
    std::vector<std::uint8_t> pending_;
};

// The table key whose message this is, -1 for none.
int keyOfMessage(const std::vector<std::uint8_t>& message) {
    for (int key = kFirstKeyIndex; key < kParameterCount; ++key) {
        const KeyMessage expected = buildKeyMessage(kKeyTable[key].word);
        if (std::equal(expected.begin(), expected.end(), message.begin(), message.end())) {
            return key;
        }
    }
    return -1;
}

// Members are built in the order declared and destroyed in reverse. The unit needs the pty's
// descriptor and the box needs the log, so each follows what it uses; the controller comes last
// and so goes before the port, settings and panel it was built with.
struct Rig {
    Rig() {
        settings.serialPort = pty.nameUnderDev();
        settings.screenRequestDelay = 100;
        // Every update group starts at 0; burstOfFifty alone changes one, Numbers, before its
        // presses.
        testing::setAllScreenUpdateGroups(settings, 0);
        openSerialLink(port, settings, box);
        ControllerDeps deps(port, settings, clock, box);
        deps.targets = panel.targets();
        deps.linkMode = LinkMode::Serial;
        controller = std::make_unique<TessivaneController>(std::move(deps));
        // The panel's targets go into the controller's making, so the panel can be given its
        // controller only afterwards.
        panel.attach(*controller);
    }
    void press(int key) { controller->press(key); }

    testing::PseudoTerminal pty;
    UnitEnd unit{pty.masterFd()};
    testing::EventLog log;
    testing::RecordingMessageBox box{log};
    LibSerialPort port;
    SteadyWaitClock clock;
    AppSettings settings;
    testing::TestPanel panel;
    std::unique_ptr<TessivaneController> controller;
};

// Times each press from just before the call until the unit's end holds the whole message. A
// timeout gives an empty message, which fails the length check like any wrong length; the figure
// is then abandoned without being printed.
void pressToWire(Rig& rig) {
    std::vector<double> samples;
    for (int run = 0; run < 40; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // past the poll interval
        const auto pressed = Clock::now();
        // Steps through ten keys, four times each in 40 runs: run 13 presses kOne + 3.
        rig.press(kOne + run % 10);
        if (rig.unit.nextMessage(std::chrono::seconds(2)).size() != kKeyMessageLength) {
            std::printf("press to wire: a key message did not come\n");
            return;
        }
        samples.push_back(Ms(Clock::now() - pressed).count());
    }
    char limit[64];
    // 14 x 11 x 1000 / 115200 gives 1.34 ms. It is computed because a pseudo-terminal does not
    // hold bytes back to a baud rate.
    std::snprintf(limit, sizeof limit, "wire time of 14 bytes %.2f ms", 14 * kWireMsPerByte);
    printFigure("press to the key's last byte at the unit", samples, limit);
}

// Every run sends the same picture, so a new image is recognised by the display's install count
// and not by its content.
void dumpToImage(Rig& rig) {
    MonoBitmap screen{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes, 0x5A)};
    const std::vector<std::uint8_t> dump = buildScreenDump(screen);
    const std::vector<std::uint8_t> head(dump.begin(), dump.begin() + 3000);
    const std::vector<std::uint8_t> tail(dump.begin() + 3000, dump.end());
    std::vector<double> samples;
    for (int run = 0; run < 30; ++run) {
        // Read before any byte is sent, so that an install cannot slip in ahead of the count it is
        // compared with.
        const std::size_t before = rig.panel.display->installCount();
        rig.pty.send(head);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rig.pty.send(tail);
        // The clock starts once the tail has been handed over, so sending is not part of the
        // figure. The head went 20 ms earlier.
        const auto lastByte = Clock::now();
        while (rig.panel.display->installCount() == before) {
            if (Clock::now() - lastByte > std::chrono::seconds(5)) {
                std::printf("dump to image: no image within 5 s\n");
                return;
            }
            // The count is looked at about every 50 microseconds, which is also roughly how much a
            // sample can overstate the time.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        samples.push_back(Ms(Clock::now() - lastByte).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    char limit[64];
    std::snprintf(limit, sizeof limit, "one frame %.1f ms", kFrameMs);
    printFigure("a dump's last byte to the image installed", samples, limit);
}

// Presses 50 keys without a pause, then collects what arrives and compares it with what was
// pressed, order included. A run that loses keys still adds a sample, timed to the last key that
// came, so the figure must be read with the number of complete runs.
void burstOfFifty(Rig& rig, bool numbersRefresh) {
    rig.settings.updateOn[UpdateGroup::Numbers] = numbersRefresh ? 1 : 0;
    std::vector<double> samples;
    int complete = 0;
    constexpr int kRuns = 3;
    for (int run = 0; run < kRuns; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<int> pressed;
        const auto start = Clock::now();
        for (int i = 0; i < 50; ++i) {
            // The first presses are kOne plus 0, 7, 4, 2, 9, 6, 4. Each step is 7 or 8 modulo 10,
            // so neighbours always differ and two swapped ones show in the comparison.
            const int key = kOne + (i * 7 + i / 3) % 10;  // repeats and descending steps
            pressed.push_back(key);
            rig.press(key);
        }
        std::vector<int> arrived;
        auto lastKey = start;
        while (arrived.size() < pressed.size()) {
            // The 3 s apply to each message, not to the burst; silence that long ends the run
            // short.
            const auto message = rig.unit.nextMessage(std::chrono::seconds(3));
            if (message.empty()) {
                break;
            }
            // Messages of other lengths are neither counted nor timed. One of the right length
            // that matches no key is stored as -1, which makes the run incomplete.
            if (message.size() == kKeyMessageLength) {
                arrived.push_back(keyOfMessage(message));
                lastKey = Clock::now();
            }
        }
        complete += arrived == pressed ? 1 : 0;
        samples.push_back(Ms(lastKey - start).count());
        // Taken out here so that it is not left at the front of the next run's messages.
        rig.unit.nextMessage(std::chrono::milliseconds(300));  // the refresh, if any
    }
    char what[64];
    std::snprintf(what, sizeof what, "50 presses to the last key (refresh %s)",
                  numbersRefresh ? "on" : "off");
    char limit[96];
    std::snprintf(limit, sizeof limit, "50 poll passes %d ms; %d of %d complete, in order",
                  50 * (kPollIntervalMs + kKeyMessagePauseMs), complete, kRuns);
    printFigure(what, samples, limit);
}

}  // namespace
}  // namespace tessivane::bench

// All figures share one rig, and with it the settings and unread bytes. The burst with the refresh
// on comes last and leaves Numbers at 1. A figure that gives up does not change the exit status.
int main() {
    tessivane::bench::Rig rig;
    tessivane::bench::pressToWire(rig);
    tessivane::bench::dumpToImage(rig);
    tessivane::bench::burstOfFifty(rig, false);
    tessivane::bench::burstOfFifty(rig, true);
    return 0;
}
