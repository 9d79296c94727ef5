// The window program's MIDI ports connected over JACK to the simulated unit's:
// key messages and screen requests leave as System Exclusive, dumps come back
// whole or in pieces, and short messages go through by the channel settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QtTest/QTest>

#include "app/remote_app.h"
#include "gui/screen_display.h"
#include "platform/rtmidi_ports.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"
#include "settings/settings_store.h"
#include "sim/midi_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/e2e/display_shows_screen.h"
#include "tests/support/jack_port_names.h"
#include "tests/support/jack_server.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the GUI thread's event loop until `condition` holds; a limit far above
// any JACK round trip only keeps a lost message from hanging the run.
bool waitOnGuiThread(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 20000);
}

// Everything the unit's input is sent, for the MIDI thru cases.
class MessageRecorder {
  public:
    MidiInput::Handler handler() {
        return [this](double, const std::uint8_t* bytes, std::size_t size) {
            std::lock_guard lock(mutex_);
            if (Bytes(bytes, bytes + size) == kProbe) {
                probed_ = true;  // probes still on their way are no case's business
                return;
            }
            if (size > 0 && bytes[0] == 0xF0) {
                return;  // the remote's screen requests: no unit answers them here
            }
            messages_.emplace_back(bytes, bytes + size);
        };
    }
    std::vector<Bytes> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    bool probed() const {
        std::lock_guard lock(mutex_);
        return probed_;
    }
    // A note-off on channel 1, which passes with both channels at "all".
    inline static const Bytes kProbe{0x80, 1, 0};

  private:
    mutable std::mutex mutex_;
    std::vector<Bytes> messages_;
    bool probed_ = false;
};

class MidiLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TESSIVANE_REQUIRE_JACK(jack);
        openUnitPorts();
    }

    // The unit's MIDI ports, under the same names each time.
    void openUnitPorts() {
        unitClients = openRtMidiClients(unitInClient, unitOutClient);
        ASSERT_TRUE(unitClients.input && unitClients.output);
        ASSERT_TRUE(unitClients.input->openVirtualPort("in"));
        ASSERT_TRUE(unitClients.output->openVirtualPort("out"));
    }

    // Starts the remote in mode `mode` with the unit's ports stored as its MIDI devices.
    void startRemote(const char* mode) {
        AppSettings stored;
        stored.mode = mode;
        // Every screen request is the test's own.
        setAllScreenUpdateGroups(stored, 0);
        stored.midiInDevice = portNamed(unitClients.input->portNames(), "unit-out");
        stored.midiOutDevice = portNamed(unitClients.output->portNames(), "unit-in");
        ASSERT_NE(stored.midiInDevice.view(), "");
        ASSERT_NE(stored.midiOutDevice.view(), "");
        const auto folder = settingsFolderFor(configHome.path());
        ASSERT_TRUE(createSettingsFolder(folder));
        ASSERT_TRUE(writeSettingsFile(stored, folder / "settings.ini"));
        ::setenv(kMidiClientVariable, ScopedJackServer::uniqueClientName("remote").c_str(), 1);
        app = std::make_unique<RemoteApp>();
        ASSERT_TRUE(app->startWithUserSettings());
        // Found, so not replaced by "off".
        ASSERT_EQ(app->settings().midiInDevice, stored.midiInDevice);
        ASSERT_EQ(app->settings().midiOutDevice, stored.midiOutDevice);
    }

    void serveUnit(std::size_t pieceSize) {
        server.reset();
        sim::MidiUnitServerOptions options;
        options.pieceSize = pieceSize;
        server = std::make_unique<sim::MidiUnitServer>(unit, *unitClients.input,
                                                       *unitClients.output, options);
    }

    // The unit stops answering first, and what it sent is let through before
    // the remote closes its ports: libjack has crashed, now and then, in its
    // own thread when a port closed while a dump was still coming in on it.
    void TearDown() override {
        server.reset();
        if (app) {
            QTest::qWait(kMidiDrainMs);
        }
        app.reset();
    }
    // Many JACK periods, and the 3872 bytes of a dump many times over.
    static constexpr int kMidiDrainMs = 200;

    ScreenBitmapDisplay& display() const { return app->panel()->screenDisplay(); }

    bool displayShowsUnitScreen() const { return displayShowsScreen(display(), unit.screen()); }

    // JACK joins ports some periods after it is asked to and drops what is
    // sent before: screen requests go until a dump has come back whole.
    void waitForLink() {
        for (int attempt = 0; attempt < 30; ++attempt) {
            app->controller()->scheduleScreenRequest(0);
            if (QTest::qWaitFor([&] { return displayShowsUnitScreen(); }, 1000)) {
                return;
            }
        }
        FAIL() << "no dump came back over MIDI";
    }

    // Presses one key and waits until the unit has it, its screen changed.
    // The screen-update groups are off: no request follows on its own.
    void pressKeyOnUnit(int key) {
        const std::size_t before = unit.receivedKeys().size();
        app->controller()->press(key);
        ASSERT_TRUE(waitOnGuiThread([&] { return unit.receivedKeys().size() > before; }));
        ASSERT_EQ(unit.receivedKeys().back(), key);
    }

    ScopedJackServer jack;
    const std::string unitInClient = ScopedJackServer::uniqueClientName("unit-in");
    const std::string unitOutClient = ScopedJackServer::uniqueClientName("unit-out");
    ScopedConfigHome configHome;
    sim::SimulatedUnit unit;
    MessageRecorder recorder;  // outlives the unit's input, which may call it
    MidiClients unitClients;
    std::unique_ptr<sim::MidiUnitServer> server;
    std::unique_ptr<RemoteApp> app;
};

TEST_F(MidiLinkTest, KeysAndRequestsLeaveAsSysexAndDumpsAreDecodedWholeOrInPieces) {
    serveUnit(0);
    startRemote("SYSEX");
    ASSERT_EQ(app->linkMode(), LinkMode::Sysex);
    waitForLink();

    const struct {
        std::size_t pieceSize;
        int key;
    } cases[] = {{0, 12}, {1024, 13}, {256, 7}};
    for (const auto& c : cases) {
        serveUnit(c.pieceSize);
        pressKeyOnUnit(c.key);
        const KeyMessage keyMessage = buildKeyMessage(kKeyTable[c.key].word);
        EXPECT_EQ(unit.receivedMessages().back(), Bytes(keyMessage.begin(), keyMessage.end()));
        ASSERT_FALSE(displayShowsUnitScreen()) << "key " << c.key << " left the screen as it was";

        const int requests = unit.screenRequestCount();
        app->controller()->scheduleScreenRequest(0);
        ASSERT_TRUE(waitOnGuiThread([&] { return unit.screenRequestCount() > requests; }));
        EXPECT_EQ(unit.receivedMessages().back(),
                  Bytes(kScreenRequest.begin(), kScreenRequest.end()));
        EXPECT_TRUE(waitOnGuiThread([&] { return displayShowsUnitScreen(); }))
            << "pieces of " << c.pieceSize;
    }
}

// The unit's MIDI interface pulled and plugged in again: nothing in MIDI says
// so, but the overdue answer makes the remote look, wait without a box, and
// open the ports again once their names are back.
TEST_F(MidiLinkTest, PortsThatGoAndComeBackUnderTheirNamesAreOpenedAgain) {
    serveUnit(0);
    startRemote("SYSEX");
    waitForLink();
    const std::string input = app->settings().midiInDevice.str();

    server.reset();
    unitClients = {};
    app->controller()->scheduleScreenRequest(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->midiLinkWatch().isWaiting(); }, 15000));
    EXPECT_EQ(display().staleNote(), input + " disconnected, waiting for it");

    openUnitPorts();
    serveUnit(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->midiLinkWatch().isWaiting(); }, 15000));
    EXPECT_EQ(app->settings().midiInDevice.str(), input);
    // The unit shows what it showed before: a fresh dump is told by its count.
    // JACK drops what is sent before the ports are joined, so ask until one comes.
    const std::uint64_t installed = display().imagesInstalled();
    for (int attempt = 0; attempt < 30 && display().imagesInstalled() == installed; ++attempt) {
        app->controller()->scheduleScreenRequest(0);
        static_cast<void>(
            QTest::qWaitFor([&] { return display().imagesInstalled() > installed; }, 1000));
    }
    ASSERT_GT(display().imagesInstalled(), installed);
    EXPECT_EQ(display().staleNote(), "");
    pressKeyOnUnit(kProgram);
    EXPECT_EQ(visibleMessageBox(), nullptr);
}

// RtMidi joins a System Exclusive message that never ended to the next one;
// the dump after a broken one is decoded all the same, and so is the second
// of two dumps sent back to back.
TEST_F(MidiLinkTest, TheDumpAfterABrokenOneIsDecoded) {
    serveUnit(1024);
    startRemote("SYSEX");
    waitForLink();
    const struct {
        sim::Misbehaviour mode;
        int key;
    } cases[] = {{sim::Misbehaviour::CloseMidDump, 13}, {sim::Misbehaviour::TwoDumps, 7}};
    for (const auto& c : cases) {
        pressKeyOnUnit(c.key);
        unit.setMisbehaviour({c.mode, 0, 1});
        const int requests = unit.screenRequestCount();
        app->controller()->scheduleScreenRequest(0);
        ASSERT_TRUE(waitOnGuiThread([&] { return unit.screenRequestCount() > requests; }));
        app->controller()->scheduleScreenRequest(0);
        EXPECT_TRUE(waitOnGuiThread([&] { return displayShowsUnitScreen(); }))
            << sim::misbehaviourName(c.mode);
    }
}

// The thru: a note-on on channel 5 from the unit's side comes back out of the
// remote by its input and output channel settings.
TEST_F(MidiLinkTest, NoteOnPassesByTheInputChannelAndLeavesOnTheOutputChannel) {
    startRemote("SYSEX");
    unitClients.input->setHandler(recorder.handler());
    // The live settings, changed as the Preferences dialog changes them.
    AppSettings& settings = const_cast<AppSettings&>(app->settings());
    // Both ways joined: a probe went out of the unit, through the remote and back.
    for (int attempt = 0; attempt < 30 && !recorder.probed(); ++attempt) {
        const Bytes& probe = MessageRecorder::kProbe;
        unitClients.output->sendMessage(probe.data(), probe.size());
        static_cast<void>(QTest::qWaitFor([&] { return recorder.probed(); }, 1000));
    }
    ASSERT_TRUE(recorder.probed());
    const Bytes noteOn{0x94, 60, 100};
    const struct {
        std::uint16_t inChannel;
        std::uint16_t outChannel;
        std::vector<Bytes> expected;
    } cases[] = {
        {0, 0, {{0x94, 60, 100}}}, {5, 0, {{0x94, 60, 100}}}, {1, 0, {}},
        {0, 5, {{0x94, 60, 100}}}, {5, 3, {{0x92, 60, 100}}},
    };
    for (const auto& c : cases) {
        settings.midiInChannel = c.inChannel;
        settings.midiOutChannel = c.outChannel;
        const std::size_t before = recorder.messages().size();
        unitClients.output->sendMessage(noteOn.data(), noteOn.size());
        // A note-off of another note on a channel the input takes ends the case.
        const std::uint8_t markerChannel = c.inChannel == 0 ? 4 : c.inChannel - 1;
        const Bytes marker{static_cast<std::uint8_t>(0x80 | markerChannel), 61, 0};
        unitClients.output->sendMessage(marker.data(), marker.size());
        ASSERT_TRUE(waitOnGuiThread([&] {
            const auto all = recorder.messages();
            return all.size() > before && all.back().size() == 3 && all.back()[1] == 61;
        }));
        const auto all = recorder.messages();
        std::vector<Bytes> got(all.begin() + static_cast<long>(before), all.end() - 1);
        EXPECT_EQ(got, c.expected) << "in " << c.inChannel << " out " << c.outChannel;
    }
    unitClients.input->setHandler({});  // before the recorder goes
}

}  // namespace
}  // namespace tessivane::testing
