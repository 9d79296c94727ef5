// tessivane-unit-sim: a simulated Eventide H8000 on a pseudo-terminal, or with
// --midi on MIDI ports. The first output is where a remote finds the unit: the
// slave device relative to /dev ("pts/3"), or the two MIDI port names; the
// unit then serves until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtmidi_ports.h"
#include "sim/midi_unit_server.h"
#include "sim/misbehaviour.h"
#include "sim/panel_input.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "sim/unit_recorder.h"

namespace {

using tessivane::sim::MisbehaviourSettings;

// Printed to standard output for --help and to standard error after a bad command line. It repeats
// defaults set in code, such as the client name in CommandLine, so both must change together.
constexpr std::string_view kUsage =
    "usage: tessivane-unit-sim [--link PATH] [--misbehave MODE[:N]] [--misbehave-times K]\n"
    "                         [--log FILE] [--screen-png FILE]\n"
    "                         [--midi [--midi-piece-size N] [--midi-client NAME]]\n"
    "\n"
    "Serves a simulated Eventide H8000 on a new pseudo-terminal and prints its\n"
    "slave device relative to /dev (e.g. pts/3) on the first line.\n"
    "With --midi it serves on MIDI ports instead (JACK where there is no ALSA\n"
    "sequencer) and prints two lines: \"midi-out PORT\", the port a remote takes\n"
    "as its MIDI Input Device, and \"midi-in PORT\", its MIDI Output Device.\n"
    "\n"
    "  --link PATH           keep a symbolic link at PATH pointing at the current\n"
    "                        slave device; the device changes after close-mid-dump\n"
    "  --misbehave MODE[:N]  answer screen requests badly; MODE is one of\n"
    "                        normal, short (N bytes, default 35), garbage (N bytes\n"
    "                        before the dump, default 100), wrong-size, silent,\n"
    "                        close-mid-dump, two-dumps, short-then-garbage (a\n"
    "                        short reply first, then garbage and a dump in every\n"
    "                        later answer; N bytes of each, defaults 35 and 100)\n"
    "  --misbehave-times K   misbehave for K answers only, then answer normally\n"
    "  --log FILE            append a line per received key (\"key Program\") and\n"
    "                        per screen request (\"screen request\") to FILE\n"
    "  --screen-png FILE     keep FILE holding the unit's screen as a 240x64 PNG\n"
    "  --midi                serve on MIDI ports rather than a pseudo-terminal\n"
    "  --midi-piece-size N   send replies in MIDI messages of N bytes, as the\n"
    "                        unit's MIDI does (1024); 0 (default) sends them whole\n"
    "  --midi-client NAME    MIDI client names NAME-in and NAME-out (default\n"
    "                        tessivane-unit-sim)\n"
    "  --help                show this text\n"
    "\n"
    "Lines on standard input press keys on the unit's own front panel, which a\n"
    "remote sees only when it asks for the screen: \"press Program\", \"press Two\"\n"
    "(the key names of --log).\n";

// Holds what the options set, with defaults for those not given. The server field matters only
// without --midi, midiServer and midiClient only with it; the misbehaviour and the recorder's
// paths apply either way.
struct CommandLine {
    tessivane::sim::PtyUnitServerOptions server;
    MisbehaviourSettings misbehaviour;
    std::string logPath;
    std::string screenPngPath;
    bool help = false;
    bool midi = false;
    tessivane::sim::MidiUnitServerOptions midiServer;
    std::string midiClient = "tessivane-unit-sim";
};

std::optional<int> parseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "12x" and an empty text fail, as does a value too large
    // for int. "-3" parses but is refused by the sign test.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Applies one option with its value; false for anything not understood.
bool applyOption(CommandLine& line, std::string_view option, std::string_view value) {
    if (option == "--link") {
        // Here and below a field may be set although its value is refused. That does not matter,
        // because parseCommandLine drops the whole CommandLine when this returns false.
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
        // Parsing a mode yields complete new settings, so the count is carried over. This lets
        // --misbehave-times come before or after --misbehave.
        const int times = line.misbehaviour.times;
        line.misbehaviour = *parsed;
        line.misbehaviour.times = times;
        return true;
    }
    if (option == "--midi-piece-size") {
        const auto size = parseCount(value);
        line.midiServer.pieceSize = static_cast<std::size_t>(size.value_or(0));
        return size.has_value();
    }
    if (option == "--midi-client") {
        line.midiClient = std::string(value);
        return !value.empty();
    }
    if (option == "--misbehave-times") {
        const auto times = parseCount(value);
        line.misbehaviour.times = times.value_or(-1);
        return times.has_value();
    }
    return false;
}

// --help and --midi stand alone; other options take the next argument as their value, whatever it
// looks like, so "--log --midi" logs to a file named "--midi". A repeated option overrides the
// earlier one, and one bad option fails the line even after --help.
std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (option == "--midi") {
            line.midi = true;
            continue;
        }
        // The range test must come first: argv[argc] is a null pointer, from which no string_view
        // may be made.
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
    // The call changes the calling thread's mask alone, but threads created afterwards inherit it.
    // It therefore has to run before any other thread is started.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Serves until a stop signal, recording the unit and taking its panel's
// keys between short waits for it.
void serveUntilStopped(const sigset_t& stopSignals, tessivane::sim::SimulatedUnit& unit,
                       tessivane::sim::UnitRecorder& recorder) {
    // 20 million nanoseconds, or 20 ms, so the panel and the recorder get a turn up to about 50
    // times a second.
    const timespec interval{0, 20'000'000};
    tessivane::sim::PanelInput panel(STDIN_FILENO);
    for (;;) {
        for (const int key : panel.takeWaitingKeys()) {
            // Keys go in before the poll, so a screen they change can be recorded in the same
            // round. The loop depends on takeWaitingKeys() not blocking when there is no input.
            unit.pressOnPanel(key);
        }
        recorder.poll(unit);
        // A stop signal ends the wait at once and gives its number. A timeout or an interruption
        // gives -1, and the loop goes on.
        if (sigtimedwait(&stopSignals, nullptr, &interval) > 0) {
            // One last poll records what arrived during the final wait.
            recorder.poll(unit);
            return;
        }
    }
}

// Opens the unit's own ports for a remote to connect to. JACK names a port
// "client:port", and that is the name the remote lists.
int serveOnMidi(const CommandLine& line, const sigset_t& stopSignals,
                tessivane::sim::SimulatedUnit& unit, tessivane::sim::UnitRecorder& recorder) {
    const std::string inClient = line.midiClient + "-in";
    const std::string outClient = line.midiClient + "-out";
    tessivane::MidiClients clients = tessivane::openRtMidiClients(inClient, outClient);
    // Both clients are tested for null before either is used, and a failure at any step ends the
    // run with status 1.
    if (!clients.input || !clients.output || !clients.input->openVirtualPort("in") ||
        !clients.output->openVirtualPort("out")) {
        std::cerr << "tessivane-unit-sim: no MIDI ports (is a JACK server running?)\n";
        return 1;
    }
    tessivane::sim::MidiUnitServer server(unit, *clients.input, *clients.output, line.midiServer);
    // The names are printed once the ports are open and the server exists, and std::endl flushes
    // them to a waiting reader. By default the first line is "midi-out
    // tessivane-unit-sim-out:out".
    std::cout << "midi-out " << outClient << ":out\n"
              << "midi-in " << inClient << ":in" << std::endl;
    serveUntilStopped(stopSignals, unit, recorder);
    // Stopped while the MIDI clients and the unit it was given still exist.
    server.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a bad command line, 1 for a failure while starting or serving, and
    // 0 after --help or a stop signal.
    const auto commandLine = parseCommandLine(argc, argv);
    if (!commandLine) {
        std::cerr << kUsage;
        return 2;
    }
    if (commandLine->help) {
        std::cout << kUsage;
        return 0;
    }
    // Must stay ahead of the unit, the MIDI clients and the servers, in case any of them starts a
    // thread.
    const sigset_t stopSignals = blockStopSignals();
    try {
        // Declared before the recorder and the server, so it is destroyed after them.
        tessivane::sim::SimulatedUnit unit;
        // Set before a server exists, so that it already applies to the first answer.
        unit.setMisbehaviour(commandLine->misbehaviour);
        tessivane::sim::UnitRecorder recorder(commandLine->logPath, commandLine->screenPngPath);
        if (commandLine->midi) {
            return serveOnMidi(*commandLine, stopSignals, unit, recorder);
        }
        tessivane::sim::PtyUnitServer server(unit, commandLine->server);
        // Flushed at once, because a program reading this through a pipe needs the name before it
        // can connect.
        std::cout << server.slaveName() << std::endl;
        serveUntilStopped(stopSignals, unit, recorder);
    } catch (const std::exception& error) {
        std::cerr << "tessivane-unit-sim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
