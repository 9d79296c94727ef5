// The audio side of the device set-up: the audio API of the chosen driver,
// its device lists, and the pass-through stream started from the settings.
// Everything here runs on the GUI thread but the callback.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/devices/audio_callback.h"
#include "controller/app_settings.h"
#include "platform/audio_backend.h"

namespace tessivane {

inline constexpr const char* kProbeUnsuccessfulSuffix = ": Probe Status = Unsuccessful";

class AudioSetup {
  public:
    // `out` takes the probe failures and the underflow line.
    AudioSetup(AppSettings& settings, AudioBackendFactory factory, std::ostream& out = std::cout);
    ~AudioSetup();
    AudioSetup(const AudioSetup&) = delete;
    AudioSetup& operator=(const AudioSetup&) = delete;

    // Set while no stream runs: the controller's processing.
    void setProcessor(AudioProcessor processor) { processor_ = std::move(processor); }

    // Closes the stream of the current API and replaces the API by the one of
    // settings.audioDriver.
    void createAudioApi();
    // Rebuilds the device names and the input and output device indices.
    void listAudioDevices();
    // Position in audioDeviceNames (exact), or -1.
    int findAudioDevice(std::string_view name) const;
    // Starts (or, with disableOutput, stops) the stream from the settings.
    // False when a device is not found or the start fails.
    bool restartAudio();
    bool startAudioStream(int inputDevice, int outputDevice, unsigned sampleRate, unsigned ioFrames,
                          int firstInput, int firstOutput);
    // Stops and closes whatever stream is open.
    void stopAudioStream();

    const std::vector<std::string>& audioDeviceNames() const { return names_; }
    const std::vector<int>& audioInputDeviceIndices() const { return inputIndices_; }
    const std::vector<int>& audioOutputDeviceIndices() const { return outputIndices_; }
    // The probed information of a device index; null outside the list.
    const AudioDeviceInfo* device(int index) const;
    const AppSettings& runningAudioSettings() const { return running_; }
    AudioBackend* backend() const { return backend_.get(); }

  private:
    AppSettings& settings_;
    AudioBackendFactory factory_;
    std::ostream& out_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioDeviceInfo> devices_;
    std::vector<std::string> names_;
    std::vector<int> inputIndices_;
    std::vector<int> outputIndices_;
    AppSettings running_;
    AudioProcessor processor_;
    AudioCallbackState callbackState_;
};

// The audio fields the Preferences dialog compares on Cancel.
bool audioSettingsUnchanged(const AppSettings& now, const AppSettings& atDialogOpen);

// A whole decimal number as the vector-size and rate lists hold it; 0 for
// anything else.
unsigned audioNumber(std::string_view text);

}  // namespace tessivane
