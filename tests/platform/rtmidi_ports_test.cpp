// The RtMidi binding on a private JACK server, and without any MIDI system.
#include "platform/rtmidi_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/jack_server.h"
#include "tests/support/received_midi.h"

namespace tessivane {
namespace {

using testing::ScopedJackServer;
using Bytes = std::vector<std::uint8_t>;

using Received = testing::ReceivedMidi;

// A JACK period (1024 frames at 48 kHz, 21 ms) carries about 4 KiB of MIDI and
// the library drops what does not fit, so a dump or a piece of one goes in a
// period of its own, as the simulated unit sends them.
void pausePeriod() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// A sender with a port of its own, and a receiver whose input is connected to it.
struct ConnectedPair {
    ConnectedPair() {
        sender = openRtMidiClients(ScopedJackServer::uniqueClientName("sender-in"),
                                   ScopedJackServer::uniqueClientName("sender-out"));
        receiver = openRtMidiClients(ScopedJackServer::uniqueClientName("receiver-in"),
                                     ScopedJackServer::uniqueClientName("receiver-out"));
    }
    // The handler may refer to what the test made after the pair.
    ~ConnectedPair() {
        if (receiver.input) {
            receiver.input->setHandler({});
        }
    }
    // False (with the test failed) when the two cannot be connected.
    bool connect(MidiInput::Handler handler) {
        if (!sender.output || !receiver.input) {
            ADD_FAILURE() << "no MIDI objects on a running JACK server";
            return false;
        }
        if (!sender.output->openVirtualPort("out")) {
            ADD_FAILURE() << "no virtual output port";
            return false;
        }
        const std::vector<std::string> names = receiver.input->portNames();
        const auto found = std::find_if(names.begin(), names.end(), [](const std::string& name) {
            return name.find("sender-out") != std::string::npos;
        });
        if (found == names.end()) {
            ADD_FAILURE() << "the sender's port is not listed";
            return false;
        }
        if (!receiver.input->openPort(static_cast<unsigned>(found - names.begin()), "in")) {
            ADD_FAILURE() << "cannot open the sender's port";
            return false;
        }
        waitUntilConnected();
        // Probes still on their way are not the test's business.
        receiver.input->setHandler([handler = std::move(handler)](
                                       double time, const std::uint8_t* bytes, std::size_t size) {
            if (Bytes(bytes, bytes + size) != kProbe) {
                handler(time, bytes, size);
            }
        });
        return true;
    }
    // JACK joins two ports between periods, some time after the call that
    // asks it to: what is sent before may be lost. A probe is repeated until
    // one comes through.
    void waitUntilConnected() {
        std::atomic<bool> arrived{false};
        receiver.input->setHandler(
            [&](double, const std::uint8_t*, std::size_t) { arrived.store(true); });
        while (!arrived.load()) {
            send(kProbe);
            pausePeriod();
        }
        receiver.input->setHandler({});
    }
    void send(const Bytes& bytes) { sender.output->sendMessage(bytes.data(), bytes.size()); }

    inline static const Bytes kProbe{0x94, 0, 0};

    MidiClients sender;
    MidiClients receiver;
};

Bytes sysexOfLength(std::size_t length) {
    Bytes bytes(length, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

TEST(RtMidiOverJack, SysexArrivesWholeShortMessagesPassTimingAndSensingAreDropped) {
    ScopedJackServer server;
    TESSIVANE_REQUIRE_JACK(server);
    ConnectedPair pair;
    Received received;
    ASSERT_TRUE(pair.connect(received.handler()));

    const Bytes dump = sysexOfLength(3872);
    pair.send({0xF8});  // timing clock
    pair.send({0xFE});  // active sensing
    pair.send({0x94, 60, 100});
    pair.send(dump);
    pair.send({0xC4, 7});
    const std::vector<Bytes> messages = received.waitFor(3);
    EXPECT_EQ(messages, (std::vector<Bytes>{{0x94, 60, 100}, dump, {0xC4, 7}}));
}

// The unit's own MIDI sends a dump in several pieces. RtMidi's JACK input
// joins the pieces of one System Exclusive message back together, so over
// JACK the receiver only ever sees whole messages; pieces are tested on the
// receiver itself.
TEST(RtMidiOverJack, PiecesOfOneSysexArriveAsOneMessage) {
    ScopedJackServer server;
    TESSIVANE_REQUIRE_JACK(server);
    ConnectedPair pair;
    Received received;
    ASSERT_TRUE(pair.connect(received.handler()));

    const Bytes dump = sysexOfLength(3872);
    for (std::size_t at = 0; at < dump.size(); at += 1024) {
        const std::size_t end = std::min(at + 1024, dump.size());
        pair.send(Bytes(dump.begin() + at, dump.begin() + end));
        pausePeriod();
    }
    pair.send({0x94, 60, 0});
    const std::vector<Bytes> messages = received.waitFor(2);
    EXPECT_EQ(messages, (std::vector<Bytes>{dump, {0x94, 60, 0}}));
}

// Once setHandler({}) has returned the old handler is neither running nor
// called again, however busy the input is.
TEST(RtMidiOverJack, NoCallOfARemovedHandler) {
    ScopedJackServer server;
    TESSIVANE_REQUIRE_JACK(server);
    ConnectedPair pair;
    std::atomic<bool> running{false};
    std::atomic<int> oldCalls{0};
    ASSERT_TRUE(pair.connect([&](double, const std::uint8_t*, std::size_t) {
        running.store(true);
        oldCalls.fetch_add(1);
        std::this_thread::yield();
        running.store(false);
    }));

    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending.load()) {
            pair.send({0x94, 60, 1});
            std::this_thread::yield();
        }
    });
    while (oldCalls.load() < 20) {
        std::this_thread::yield();
    }
    pair.receiver.input->setHandler({});
    EXPECT_FALSE(running.load());
    const int callsAtRemoval = oldCalls.load();

    // A new handler that has been called proves later messages were delivered.
    Received later;
    pair.receiver.input->setHandler(later.handler());
    later.waitFor(1);
    pair.receiver.input->setHandler({});  // before `later` goes
    sending.store(false);
    sender.join();
    EXPECT_EQ(oldCalls.load(), callsAtRemoval);
}

// No ALSA sequencer on these machines, and no JACK server either: the objects
// are absent or portless, and using them does nothing.
TEST(RtMidiWithoutMidiSystem, ObjectsAbsentOrPortlessAndNothingCrashes) {
    setenv("JACK_DEFAULT_SERVER", ScopedJackServer::uniqueClientName("no-server").c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    MidiClients clients = openRtMidiClients();
    if (clients.input) {
        EXPECT_TRUE(clients.input->portNames().empty());
        EXPECT_FALSE(clients.input->openPort(0, "in"));
        clients.input->setHandler([](double, const std::uint8_t*, std::size_t) {});
        clients.input->setHandler({});
    }
    if (clients.output) {
        EXPECT_TRUE(clients.output->portNames().empty());
        EXPECT_FALSE(clients.output->openPort(0, "out"));
        const Bytes request{0xF0, 0x1C, 0x70, 0x00, 0x18, 0xF7};
        clients.output->sendSysex(request.data(), request.size());
        clients.output->closePort();
    }
}

}  // namespace
}  // namespace tessivane
