// The MIDI link's return on fake ports: an overdue answer looks for the
// stored ports, a missing one is waited for, and its return reopens both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/devices/midi_link_watch.h"
#include "tests/support/fake_midi_ports.h"

namespace tessivane::testing {
namespace {

class MidiLinkWatchTest : public ::testing::Test {
  protected:
    MidiLinkWatchTest() {
        midiIn.names = {"H8000:out"};
        midiOut.names = {"Synth:in", "H8000:in"};
        settings.midiInDevice = "H8000:out";
        settings.midiOutDevice = "H8000:in";
        settings.mode = "SYSEX";
        midi.openMidiClients(
            {std::make_unique<FakeMidiInput>(midiIn), std::make_unique<FakeMidiOutput>(midiOut)},
            {});
    }

    FakeMidiPorts midiIn;
    FakeMidiPorts midiOut;
    AppSettings settings;
    MidiSetup midi{settings, [this] { ++saves; }};
    int saves = 0;
    std::vector<std::string> events;
    MidiLinkWatch watch{midi,
                        settings,
                        {[this](const std::string& port) { events.push_back("away " + port); },
                         [this] { events.push_back("back"); }}};
};

// The unit simply did not answer: its ports are there, nothing is waited for.
TEST_F(MidiLinkWatchTest, PortsStillPresentAreNotWaitedFor) {
    watch.answerOverdue();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(watch.isWaiting());
}

TEST_F(MidiLinkWatchTest, AMissingPortIsWaitedForAndBothAreReopenedWhenItIsBack) {
    const struct {
        const char* what;
        std::vector<std::string> inputNames;
        std::vector<std::string> outputNames;
        std::string away;
    } cases[] = {
        {"the input went", {}, {"Synth:in", "H8000:in"}, "away H8000:out"},
        {"the output went", {"H8000:out"}, {"Synth:in"}, "away H8000:in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        midiIn.opened.clear();
        midiOut.opened.clear();
        midiIn.names = c.inputNames;
        midiOut.names = c.outputNames;
        watch.answerOverdue();
        watch.answerOverdue();  // a second overdue answer while waiting: no second report
        EXPECT_EQ(events, std::vector<std::string>{c.away});
        EXPECT_TRUE(watch.isWaiting());

        watch.lookAgain();  // still gone
        EXPECT_TRUE(watch.isWaiting());

        // Back, at another place in the lists: found by name.
        midiIn.names = {"Other:out", "H8000:out"};
        midiOut.names = {"H8000:in", "Synth:in"};
        watch.lookAgain();
        EXPECT_FALSE(watch.isWaiting());
        EXPECT_EQ(events, (std::vector<std::string>{c.away, "back"}));
        EXPECT_EQ(midiIn.opened, std::vector<int>{1});
        EXPECT_EQ(midiOut.opened, std::vector<int>{0});
        EXPECT_EQ(settings.midiInDevice.view(), "H8000:out");  // never turned "off"
        EXPECT_EQ(settings.midiOutDevice.view(), "H8000:in");
        EXPECT_EQ(saves, 0);
    }
}

// The user chose the serial link meanwhile: the wait ends, the MIDI ports untouched.
TEST_F(MidiLinkWatchTest, AChangeOfLinkEndsTheWait) {
    midiIn.names.clear();
    watch.answerOverdue();
    ASSERT_TRUE(watch.isWaiting());
    settings.mode = "SERIAL";
    watch.lookAgain();
    EXPECT_FALSE(watch.isWaiting());
    EXPECT_EQ(events, (std::vector<std::string>{"away H8000:out", "back"}));
    EXPECT_TRUE(midiIn.opened.empty());
}

}  // namespace
}  // namespace tessivane::testing
