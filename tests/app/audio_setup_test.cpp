// The audio device set-up: the device lists, when a stream starts and with
// what, and the pass-through running on a real JACK server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/devices/audio_setup.h"
#include "platform/audio_driver_names.h"
#include "platform/rtaudio_backend.h"
#include "tests/support/fake_audio_backend.h"
#include "tests/support/jack_server.h"

namespace tessivane::testing {
namespace {

// Describes a made-up device; with probed false it stands for one that could not be queried.
AudioDeviceInfo device(const char* name, unsigned in, unsigned out, bool probed = true) {
    AudioDeviceInfo info;
    info.name = name;
    info.probed = probed;
    info.inputChannels = in;
    info.outputChannels = out;
    info.sampleRates = {44100, 48000};
    return info;
}

// Gives each test a fake system with five devices, already listed. Tests change settings after
// audio is built, and the next restartAudio() works from the changed values.
class AudioSetupTest : public ::testing::Test {
  protected:
    AudioSetupTest() {
        // A position in this list is the device's index in the tests: Mic 0, Broken 1, the ASIO
        // driver 2, Interface 3, Speakers 4.
        system.devices = {device("Mic", 2, 0), device("Broken", 2, 2, false),
                          device("Generic Low Latency ASIO Driver", 2, 2),
                          device("Interface", 8, 8), device("Speakers", 0, 2)};
        settings.audioInDevice = "Interface";
        settings.audioOutDevice = "Speakers";
        settings.audioIn1 = 3;
        settings.audioOut1 = 2;
        // Needed for a stream to start, since the default is not 0.
        settings.disableOutput = 0;
        audio.createAudioApi();
        audio.listAudioDevices();
    }

    // Members are initialised in this order, so audio must come last: its initialiser uses the
    // other three.
    FakeAudioSystem system;
    AppSettings settings;
    std::ostringstream out;
    AudioSetup audio{settings, system.factory(), out};
};

TEST_F(AudioSetupTest, ListsProbedDevicesByDirectionAndReportsTheOthers) {
    // Unusable devices keep their place among the names, so a position here still equals the
    // device index.
    EXPECT_EQ(audio.audioDeviceNames(),
              (std::vector<std::string>{"Mic", "Broken", "Generic Low Latency ASIO Driver",
                                        "Interface", "Speakers"}));
    // Broken and the ASIO driver are in neither list. The driver is left out and reported even
    // though its probed flag is true.
    EXPECT_EQ(audio.audioInputDeviceIndices(), (std::vector<int>{0, 3}));
    EXPECT_EQ(audio.audioOutputDeviceIndices(), (std::vector<int>{3, 4}));
    EXPECT_EQ(out.str(),
              "Broken: Probe Status = Unsuccessful\n"
              "Generic Low Latency ASIO Driver: Probe Status = Unsuccessful\n");
    EXPECT_EQ(audio.findAudioDevice("Interface"), 3);
    // Names match by exact case, and -1 means not found.
    EXPECT_EQ(audio.findAudioDevice("interface"), -1);
}

TEST_F(AudioSetupTest, StartsWithTheConfiguredDevicesAndChannels) {
    settings.sampleRate = "48000";
    settings.ioVectorSize = "256";
    ASSERT_TRUE(audio.restartAudio());
    ASSERT_EQ(system.opened.size(), 1u);
    const AudioStreamParams& params = system.opened.front();
    EXPECT_EQ(params.inputDevice, 3u);
    EXPECT_EQ(params.outputDevice, 4u);
    // Channels are counted from 1 in the settings and from 0 in the stream: audioIn1 of 3 becomes
    // 2, and audioOut1 of 2 becomes 1.
    EXPECT_EQ(params.firstInput, 2u);
    EXPECT_EQ(params.firstOutput, 1u);
    EXPECT_EQ(params.sampleRate, 48000u);
    EXPECT_EQ(params.bufferFrames, 256u);
    EXPECT_EQ(audio.runningAudioSettings(), settings);
}

TEST_F(AudioSetupTest, NoStreamWhenDisabledMissingOrRefused) {
    // Kept to show that a refused start leaves the recorded running settings as they were.
    AppSettings before = audio.runningAudioSettings();
    settings.audioInDevice = "Unplugged";
    EXPECT_FALSE(audio.restartAudio());
    EXPECT_TRUE(system.opened.empty());

    settings.audioInDevice = "Interface";
    system.openSucceeds = false;
    EXPECT_FALSE(audio.restartAudio());
    EXPECT_FALSE(system.streamOpen);
    EXPECT_EQ(audio.runningAudioSettings(), before);

    system.openSucceeds = true;
    ASSERT_TRUE(audio.restartAudio());
    settings.disableOutput = 1;
    // With output disabled, a restart closes the open stream and still reports success, unlike the
    // two failures above.
    EXPECT_TRUE(audio.restartAudio());
    EXPECT_FALSE(system.streamOpen);
}

TEST(AudioSettingsUnchangedTest, ComparesTheAudioFieldsOnly) {
    AppSettings atOpen;
    AppSettings now = atOpen;
    now.mode = "SERIAL";
    now.midiInDevice = "Port A";
    EXPECT_TRUE(audioSettingsUnchanged(now, atOpen));
    // Each function changes one field of a fresh copy, so no change can hide behind another. The
    // value set must differ from the default, or the comparison would find nothing.
    for (auto change : std::vector<void (*)(AppSettings&)>{
             [](AppSettings& s) { s.audioDriver = 1; },
             [](AppSettings& s) { s.audioInDevice = "x"; },
             [](AppSettings& s) { s.signalVectorSize = "64"; },
             [](AppSettings& s) { s.audioOut2 = 5; },
             [](AppSettings& s) { s.monoInput = 1; },
             [](AppSettings& s) { s.disableOutput = 0; },
         }) {
        AppSettings changed = atOpen;
        change(changed);
        EXPECT_FALSE(audioSettingsUnchanged(changed, atOpen));
    }
}

// On the JACK dummy server: the stream opens on the server's system ports
// and calls the controller's processing in blocks once the silent start is
// over.
TEST(JackAudioTest, StreamRunsThePassThroughInBlocks) {
    // The server must be up before the audio API is created. Declared first, it also outlasts the
    // AudioSetup below.
    ScopedJackServer jack;
    ASSERT_TRUE(jack.isRunning());
    AppSettings settings;
    settings.audioDriver = 1;
    settings.audioInDevice = "system";
    settings.audioOutDevice = "system";
    settings.sampleRate = "48000";
    settings.ioVectorSize = "256";
    // A buffer of 256 frames is processed as four blocks of 64, so the 8 blocks awaited below are
    // two buffers after the silent start.
    settings.signalVectorSize = "64";
    settings.disableOutput = 0;
    AudioSetup audio(settings, makeRtAudioBackend);
    // Atomic because the processor runs while the test thread reads the counts. Wrong sizes are
    // counted there and checked here once the stream has stopped.
    std::atomic<int> blocks{0};
    std::atomic<int> wrongSizes{0};
    audio.setProcessor([&](const double* const* inputs, double** outputs, int frames) {
        if (frames != 64) {
            ++wrongSizes;
        }
        for (int channel = 0; channel < 2; ++channel) {
            for (int i = 0; i < frames; ++i) {
                outputs[channel][i] = inputs[channel][i];
            }
        }
        ++blocks;
    });
    audio.createAudioApi();
    audio.listAudioDevices();
    // A fatal check, because the index is used to fetch the device on the next line.
    ASSERT_GE(audio.findAudioDevice("system"), 0);
    const AudioDeviceInfo* system = audio.device(audio.findAudioDevice("system"));
    EXPECT_GE(system->inputChannels, 2u);
    EXPECT_GE(system->outputChannels, 2u);

    ASSERT_TRUE(audio.restartAudio());
    EXPECT_TRUE(audio.backend()->isStreamRunning());
    EXPECT_EQ(audio.runningAudioSettings(), settings);
    // Eight blocks are 512 frames, about 11 ms at 48000 Hz; the minute is a ceiling for a slow
    // machine, and the loop ends as soon as they are counted.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (blocks.load() < 8 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopped before the counts are checked and before the counters go out of scope: the processor
    // refers to them, and they are destroyed ahead of audio.
    audio.stopAudioStream();
    EXPECT_GE(blocks.load(), 8);
    EXPECT_EQ(wrongSizes.load(), 0);
    EXPECT_FALSE(audio.backend()->isStreamOpen());
}

// No JACK server and no sound hardware: every list is empty and nothing starts.
TEST(NoAudioSystemTest, ListsStayEmptyAndNothingStarts) {
    ::setenv("JACK_DEFAULT_SERVER", "tessivane-no-such-server", 1);
    ::unsetenv("PULSE_SERVER");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir", 1);
    // The environment is changed before any backend is made, and it stays changed for later tests
    // in the same process.
    for (std::uint16_t driver : {std::uint16_t{0}, std::uint16_t{1}}) {
        AppSettings settings;
        settings.audioDriver = driver;
        settings.disableOutput = 0;
        AudioSetup audio(settings, makeRtAudioBackend);
        audio.createAudioApi();
        audio.listAudioDevices();
        EXPECT_TRUE(audio.audioInputDeviceIndices().empty()) << "driver " << driver;
        EXPECT_TRUE(audio.audioOutputDeviceIndices().empty()) << "driver " << driver;
        EXPECT_FALSE(audio.restartAudio());
        // Naming devices directly must fail as well, not just a restart from the settings.
        EXPECT_FALSE(audio.startAudioStream(0, 0, 48000, 256, 0, 0));
        // Stopping must be accepted when no stream was ever opened.
        audio.stopAudioStream();
    }
    // The order matters, because audioDriver is a position in this list: 0 for ALSA and 1 for
    // JACK.
    EXPECT_EQ(audioDriverNames(), (std::vector<std::string>{"ALSA", "JACK"}));
}

}  // namespace
}  // namespace tessivane::testing
