// MIDI and audio open on first use: which libraries a start loads, by its
// settings, and the Preferences finding a JACK server that started after the
// program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QProcess>

#include "app/remote_app.h"
#include "platform/rtmidi_ports.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/jack_port_names.h"
#include "tests/support/jack_server.h"

namespace tessivane::testing {
namespace {

// What only MIDI or only audio brings into the process, and the sound
// servers' client libraries that either brings.
const std::vector<std::string> kMidiLibraries{"tessivane-midi.so", "librtmidi"};
const std::vector<std::string> kAudioLibraries{"tessivane-audio.so", "librtaudio"};
// These names cannot tell MIDI from audio, since either may bring them in, so the test expects
// them when a case uses MIDI or audio and expects none of them when it uses neither.
const std::vector<std::string> kSoundLibraries{"libjack", "libasound", "libpulse"};

// Gives each test a settings folder of its own and a simulated unit on a pseudo-terminal, so a
// start has a serial port to open without hardware.
class DevicesOnFirstUseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No server answers this name, and none may be started for it: a
        // start that did reach for JACK would find nothing either way.
        ::setenv("JACK_DEFAULT_SERVER", ScopedJackServer::uniqueClientName("none").c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ASSERT_TRUE(createSettingsFolder(folder));
    }
    // The JACK test removes this variable itself part-way through; unsetting it a second time does
    // nothing.
    void TearDown() override { ::unsetenv("JACK_NO_START_SERVER"); }

    void store(const AppSettings& settings) const {
        ASSERT_TRUE(writeSettingsFile(settings, folder / "settings.ini"));
    }

    // Declaration order matters from here on: the folder's path is computed from configHome, and
    // the server is built on the unit, so each must come after what it uses.
    ScopedConfigHome configHome;
    std::filesystem::path folder = settingsFolderFor(configHome.path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server{unit};
};

// Plain substring search, so a name matches inside a full path and with any version suffix:
// "librtmidi" is found in "/usr/lib/librtmidi.so.6".
bool mentionsAny(const std::string& text, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (text.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The dynamic loader's own account of every library the real program loads
// up to its first frame, when it quits by itself.
std::string librariesLoadedUpToTheFirstFrame() {
    QProcess program;
    // A copy of the test's current environment, so the JACK variables set in SetUp reach the child
    // process too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes the loader write a line to stderr for the files it handles, including those opened
    // later with dlopen; that is why stderr is what this function returns.
    environment.insert("LD_DEBUG", "files");
    environment.insert("TESSIVANE_REPORT_FIRST_FRAME", "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(TESSIVANE_REMOTE_PATH, {});
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("first frame: "));
    return program.readAllStandardError().toStdString();
}

TEST_F(DevicesOnFirstUseTest, AStartLoadsOnlyTheBackEndsItsSettingsUse) {
    struct Case {
        const char* what;
        const char* mode;
        const char* midiIn;
        const char* midiOut;
        // Inverted sense: 1 turns pass-through off, 0 turns it on and so calls for audio.
        std::uint16_t disableOutput;
        bool midi;
        bool audio;
    };
    // The last two fields are the expected result. The third case differs from the first only in
    // its MIDI input, "unit:out", and that alone turns the midi expectation to true.
    const Case cases[] = {
        {"serial, no MIDI port, pass-through off", "SERIAL", kMidiPortOff, kMidiPortOff, 1, false,
         false},
        {"serial, an older file's names of no port", "SERIAL", missing_key::midiInDevice,
         missing_key::midiOutDevice, 1, false, false},
        {"serial, a MIDI port for the thru", "SERIAL", "unit:out", kMidiPortOff, 1, true, false},
        {"System Exclusive", "SYSEX", kMidiPortOff, kMidiPortOff, 1, true, false},
        {"serial, pass-through on", "SERIAL", kMidiPortOff, kMidiPortOff, 0, false, true},
    };
    // Every case runs a new process, so no library loaded for one case can show up in the next.
    for (const Case& c : cases) {
        AppSettings settings;
        settings.mode = c.mode;
        settings.serialPort = server.slaveName();
        settings.midiInDevice = c.midiIn;
        settings.midiOutDevice = c.midiOut;
        settings.disableOutput = c.disableOutput;
        store(settings);
        const std::string loaded = librariesLoadedUpToTheFirstFrame();
        EXPECT_EQ(mentionsAny(loaded, kMidiLibraries), c.midi) << c.what;
        EXPECT_EQ(mentionsAny(loaded, kAudioLibraries), c.audio) << c.what;
        EXPECT_EQ(mentionsAny(loaded, kSoundLibraries), c.midi || c.audio) << c.what;
        // Without this, an empty loader log would satisfy the first two cases, which expect no
        // library to be found.
        ASSERT_NE(loaded.find("libQt6Widgets"), std::string::npos) << "LD_DEBUG said nothing";
    }
}

TEST_F(DevicesOnFirstUseTest, PreferencesListWhatAJackServerStartedAfterTheProgramOffers) {
    AppSettings settings;
    settings.mode = "SERIAL";
    settings.serialPort = server.slaveName();
    settings.audioDriver = 1;  // JACK
    store(settings);
    ::setenv(kMidiClientVariable, ScopedJackServer::uniqueClientName("remote").c_str(), 1);
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    // With no server to reach, the start still succeeds and leaves MIDI and audio unopened; this
    // is the state the later checks are compared with.
    EXPECT_EQ(app.midiSetup().input(), nullptr);
    EXPECT_EQ(app.midiSetup().output(), nullptr);
    EXPECT_EQ(app.audioSetup().backend(), nullptr);

    ::unsetenv("JACK_NO_START_SERVER");
    ScopedJackServer jack;
    TESSIVANE_REQUIRE_JACK(jack);
    // Opened before the Preferences are asked for, so that the port "late" already exists when the
    // lists are made.
    MidiClients unitPorts = openRtMidiClients(ScopedJackServer::uniqueClientName("unit-in"),
                                              ScopedJackServer::uniqueClientName("unit-out"));
    ASSERT_TRUE(unitPorts.output && unitPorts.output->openVirtualPort("late"));

    // Called for its effect: the value is not read, and the checks below look at what the two
    // setups list afterwards.
    const PreferencesContext context = app.preferencesContext();
    EXPECT_NE(portNamed(app.midiSetup().midiInputPortNames(), "late"), "");
    const auto& devices = app.audioSetup().audioDeviceNames();
    EXPECT_FALSE(devices.empty());
    EXPECT_FALSE(app.audioSetup().audioInputDeviceIndices().empty());
    EXPECT_FALSE(app.audioSetup().audioOutputDeviceIndices().empty());
    // Locals are destroyed in reverse order, so jack would go before app; shutting down here lets
    // the program finish while the server object still exists.
    app.shutDown();
}

}  // namespace
}  // namespace tessivane::testing
