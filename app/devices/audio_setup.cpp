/*
 * Turns the audio settings into a running stream. createAudioApi() must come first, then
 * listAudioDevices(), because restartAudio() looks the stored device names up in that list and
 * startAudioStream() needs both the backend and valid indices. The stream's callback uses
 * callbackState_ and processor_ of this object, so the stream is stopped before either the state
 * is reset or the object goes away.
 */
#include "app/devices/audio_setup.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/audio_driver_names.h"
#include "platform/debug_trace.h"

namespace tessivane {

namespace {

// An ASIO wrapper that RtAudio lists but that never works as a device.
constexpr std::string_view kGenericAsioDriver = "Generic Low Latency ASIO Driver";

}  // namespace

// The whole text must be digits: "44100" gives 44100, while "44100 Hz", "-5", an empty text and a
// number too large for unsigned all give 0.
unsigned audioNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

AudioSetup::AudioSetup(AppSettings& settings, AudioBackendFactory factory, std::ostream& out)
    : settings_(settings), factory_(std::move(factory)), out_(out) {}

// The callback holds this object's address, so the stream has to end before the members are
// destroyed.
AudioSetup::~AudioSetup() {
    stopAudioStream();
}

void AudioSetup::createAudioApi() {
    stopAudioStream();
    // Destroys the old API before the factory makes the next, so the two never exist side by side.
    backend_.reset();
    backend_ =
        factory_(settings_.audioDriver == kJackAudioDriver ? kJackAudioDriver : kSystemAudioDriver);
}

// Without a backend all four lists stay empty, and every later name lookup gives -1.
void AudioSetup::listAudioDevices() {
    devices_.clear();
    names_.clear();
    inputIndices_.clear();
    outputIndices_.clear();
    if (!backend_) {
        return;
    }
    devices_ = backend_->devices();
    for (std::size_t index = 0; index < devices_.size(); ++index) {
        const AudioDeviceInfo& info = devices_[index];
        // Every device gets a name, even an unusable one, so that a position in names_ is also the
        // index in devices_ and the index passed to the backend.
        names_.push_back(info.name);
        if (info.probed && info.name != kGenericAsioDriver) {
            if (info.inputChannels > 0) {
                inputIndices_.push_back(static_cast<int>(index));
            }
            if (info.outputChannels > 0) {
                outputIndices_.push_back(static_cast<int>(index));
            }
        } else {
            // The generic ASIO driver ends up here too, whatever its probe said.
            out_ << info.name << kProbeUnsuccessfulSuffix << std::endl;
        }
    }
}

const AudioDeviceInfo* AudioSetup::device(int index) const {
    if (index < 0 || index >= static_cast<int>(devices_.size())) {
        return nullptr;
    }
    return &devices_[static_cast<std::size_t>(index)];
}

// When two devices share a name, the first one listed is found.
int AudioSetup::findAudioDevice(std::string_view name) const {
    for (std::size_t index = 0; index < names_.size(); ++index) {
        if (names_[index] == name) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool AudioSetup::restartAudio() {
    // Both drivers have separate input and output devices: neither is one
    // device for both directions the way an ASIO driver is.
    const int inputDevice = findAudioDevice(settings_.audioInDevice.view());
    const int outputDevice = findAudioDevice(settings_.audioOutDevice.view());
    const unsigned sampleRate = audioNumber(settings_.sampleRate.view());
    const unsigned ioFrames = audioNumber(settings_.ioVectorSize.view());
    if (inputDevice < 0 || outputDevice < 0) {
        return false;
    }
    // Comes after the device check, so even with output disabled a missing device returns false
    // and leaves a running stream untouched.
    if (settings_.disableOutput != 0) {
        stopAudioStream();
        return true;
    }
    // The settings count channels from 1 and the stream from 0: audioIn1 = 3 becomes first input
    // 2.
    return startAudioStream(inputDevice, outputDevice, sampleRate, ioFrames, settings_.audioIn1 - 1,
                            settings_.audioOut1 - 1);
}

bool AudioSetup::startAudioStream(int inputDevice, int outputDevice, unsigned sampleRate,
                                  unsigned ioFrames, int firstInput, int firstOutput) {
    // These checks precede the stop, so a call with a bad index leaves the current stream playing.
    if (!backend_ || device(inputDevice) == nullptr || device(outputDevice) == nullptr) {
        return false;
    }
    stopAudioStream();
    const unsigned block = audioNumber(settings_.signalVectorSize.view());
    std::ostringstream trace;
    trace << "starting audio: " << sampleRate << " Hz, " << ioFrames << " frames per buffer, "
          << block << " per block, input " << inputDevice << " ("
          << names_[static_cast<std::size_t>(inputDevice)] << "), output " << outputDevice << " ("
          << names_[static_cast<std::size_t>(outputDevice)] << ")";
    debugTrace(trace.str());
    // Safe to write only because the stream was stopped above. A block size that is not a number
    // arrives as 0, which makes each buffer one block.
    callbackState_.reset(block, settings_.monoInput != 0);

    AudioStreamParams params;
    params.inputDevice = static_cast<unsigned>(inputDevice);
    params.outputDevice = static_cast<unsigned>(outputDevice);
    // Channel numbers below 1 (a hand-edited file) start at the first channel.
    params.firstInput = static_cast<unsigned>(std::max(firstInput, 0));
    // A stored channel of 0 arrives as -1, which would turn into a huge unsigned number without
    // the clamp.
    params.firstOutput = static_cast<unsigned>(std::max(firstOutput, 0));
    params.sampleRate = sampleRate;
    params.bufferFrames = ioFrames;
    const bool started =
        backend_->openStream(params, [this](double* const* outputs, const double* const* inputs,
                                            unsigned frames, bool underflow) {
            runAudioCallback(callbackState_, processor_, outputs, inputs, frames, underflow, out_);
        });
    // After a failed start running_ still holds the settings of the last successful one, although
    // that stream is already closed.
    if (started) {
        running_ = settings_;
    }
    return started;
}

// Also called when nothing is playing, for instance before the first start, so the backend has to
// accept a stop and close without an open stream.
void AudioSetup::stopAudioStream() {
    if (backend_) {
        backend_->stopStream();
        backend_->closeStream();
    }
}

// Compares the stored values only; whether a stream runs plays no part.
bool audioSettingsUnchanged(const AppSettings& now, const AppSettings& atDialogOpen) {
    return now.audioDriver == atDialogOpen.audioDriver &&
           now.audioInDevice == atDialogOpen.audioInDevice &&
           now.audioOutDevice == atDialogOpen.audioOutDevice &&
           now.sampleRate == atDialogOpen.sampleRate &&
           now.ioVectorSize == atDialogOpen.ioVectorSize &&
           now.signalVectorSize == atDialogOpen.signalVectorSize &&
           now.audioIn1 == atDialogOpen.audioIn1 && now.audioIn2 == atDialogOpen.audioIn2 &&
           now.audioOut1 == atDialogOpen.audioOut1 && now.audioOut2 == atDialogOpen.audioOut2 &&
           now.monoInput == atDialogOpen.monoInput &&
           now.disableOutput == atDialogOpen.disableOutput;
}

}  // namespace tessivane
