// tessivane-unit-sim: a simulated Eventide H8000 on a pseudo-terminal. The
// first line of output is the slave device relative to /dev ("pts/3"), for a
// remote to open as its serial port; the unit then serves until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "sim/misbehaviour.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "sim/unit_recorder.h"

namespace {

using tessivane::sim::MisbehaviourSettings;

constexpr std::string_view kUsage =
    "usage: tessivane-unit-sim [--link PATH] [--misbehave MODE[:N]] [--misbehave-times K]\n"
    "                         [--log FILE] [--screen-png FILE]\n"
    "\n"
    "Serves a simulated Eventide H8000 on a new pseudo-terminal and prints its\n"
    "slave device relative to /dev (e.g. pts/3) on the first line.\n"
    "\n"
    "  --link PATH           keep a symbolic link at PATH pointing at the current\n"
    "                        slave device; the device changes after close-mid-dump\n"
    "  --misbehave MODE[:N]  answer screen requests badly; MODE is one of\n"
    "                        normal, short (N bytes, default 35), garbage (N bytes\n"
    "                        before the dump, default 100), wrong-size, silent,\n"
    "                        close-mid-dump, two-dumps\n"
    "  --misbehave-times K   misbehave for K answers only, then answer normally\n"
    "  --log FILE            append a line per received key (\"key Program\") and\n"
    "                        per screen request (\"screen request\") to FILE\n"
    "  --screen-png FILE     keep FILE holding the unit's screen as a 240x64 PNG\n"
    "  --help                show this text\n";

struct CommandLine {
    tessivane::sim::PtyUnitServerOptions server;
    MisbehaviourSettings misbehaviour;
    std::string logPath;
    std::string screenPngPath;
    bool help = false;
};

std::optional<int> parseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Applies one option with its value; false for anything not understood.
bool applyOption(CommandLine& line, std::string_view option, std::string_view value) {
    if (option == "--link") {
        line.server.linkPath = std::string(value);
        return !value.empty();
    }
    if (option == "--log") {
        line.logPath = std::string(value);
        return !value.empty();
    }
    if (option == "--screen-png") {
        line.screenPngPath = std::string(value);
        return !value.empty();
    }
    if (option == "--misbehave") {
        const auto parsed = tessivane::sim::parseMisbehaviour(value);
        if (!parsed) {
            return false;
        }
        const int times = line.misbehaviour.times;
        line.misbehaviour = *parsed;
        line.misbehaviour.times = times;
        return true;
    }
    if (option == "--misbehave-times") {
        const auto times = parseCount(value);
        line.misbehaviour.times = times.value_or(-1);
        return times.has_value();
    }
    return false;
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (i + 1 >= argc || !applyOption(line, option, argv[i + 1])) {
            std::cerr << "tessivane-unit-sim: bad option or value: " << option << "\n";
            return std::nullopt;
        }
        ++i;
    }
    return line;
}

// Blocks the stop signals in every thread, so that waiting for them here is
// the only way they are taken.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Serves until a stop signal, recording the unit between short waits for it.
void serveUntilStopped(const sigset_t& stopSignals, const tessivane::sim::SimulatedUnit& unit,
                       tessivane::sim::UnitRecorder& recorder) {
    const timespec interval{0, 20'000'000};
    for (;;) {
        recorder.poll(unit);
        if (sigtimedwait(&stopSignals, nullptr, &interval) > 0) {
            recorder.poll(unit);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto commandLine = parseCommandLine(argc, argv);
    if (!commandLine) {
        std::cerr << kUsage;
        return 2;
    }
    if (commandLine->help) {
        std::cout << kUsage;
        return 0;
    }
    const sigset_t stopSignals = blockStopSignals();
    try {
        tessivane::sim::SimulatedUnit unit;
        unit.setMisbehaviour(commandLine->misbehaviour);
        tessivane::sim::PtyUnitServer server(unit, commandLine->server);
        tessivane::sim::UnitRecorder recorder(commandLine->logPath, commandLine->screenPngPath);
        std::cout << server.slaveName() << std::endl;
        serveUntilStopped(stopSignals, unit, recorder);
    } catch (const std::exception& error) {
        std::cerr << "tessivane-unit-sim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
