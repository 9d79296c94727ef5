#include "platform/rtaudio_backend.h"

#include <RtAudio.h>

#include <filesystem>
#include <string>

#include "platform/audio_driver_names.h"
#include "platform/debug_trace.h"
#include "platform/sound_library_messages.h"

namespace tessivane {

namespace {

// Without a sound card ALSA has nothing to offer, and asking it anyway fills
// stderr with alsa-lib's complaints about a missing card 0.
bool alsaHasDevices() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/snd", error);
}

RtAudio::Api defaultApi() {
    return pulseServerRuns() ? RtAudio::LINUX_PULSE : RtAudio::LINUX_ALSA;
}

// RtAudio's own printMessage writes to stderr; a missing audio system is no
// news for the user, who sees it in Preferences.
void traceAudioError(const RtAudioError& error) {
    debugTrace("audio: " + error.getMessage());
}

// A running stream's errors come here, from RtAudio's thread.
void traceStreamError(RtAudioError::Type, const std::string& text) {
    debugTrace("audio: " + text);
}

class RtAudioBackend : public AudioBackend {
  public:
    explicit RtAudioBackend(RtAudio::Api api) {
        if (api == RtAudio::LINUX_ALSA && !alsaHasDevices()) {
            return;
        }
        sendSoundLibraryMessagesToTrace();
        try {
            audio_ = std::make_unique<RtAudio>(api);
            // RtAudio prints its warnings on stderr or not at all: only
            // while the trace, which goes there too, is wanted.
            audio_->showWarnings(debugTraceEnabled());
        } catch (const RtAudioError& error) {
            traceAudioError(error);
        }
    }

    ~RtAudioBackend() override {
        stopStream();
        closeStream();
    }

    std::vector<AudioDeviceInfo> devices() override {
        std::vector<AudioDeviceInfo> found;
        if (!audio_) {
            return found;
        }
        try {
            const unsigned count = audio_->getDeviceCount();
            for (unsigned index = 0; index < count; ++index) {
                const RtAudio::DeviceInfo info = audio_->getDeviceInfo(index);
                AudioDeviceInfo device;
                device.name = info.name;
                device.probed = info.probed;
                if (info.probed) {
                    device.inputChannels = info.inputChannels;
                    device.outputChannels = info.outputChannels;
                    device.sampleRates = info.sampleRates;
                }
                found.push_back(std::move(device));
            }
        } catch (const RtAudioError& error) {
            traceAudioError(error);
        }
        return found;
    }

    // None of the Linux APIs has a driver control panel.
    bool hasControlPanel() const override { return false; }
    void openControlPanel() override {}

    bool openStream(const AudioStreamParams& params, AudioBufferCallback callback) override {
        if (!audio_) {
            return false;
        }
        closeStream();
        callback_ = std::move(callback);
        RtAudio::StreamParameters output;
        output.deviceId = params.outputDevice;
        output.nChannels = 2;
        output.firstChannel = params.firstOutput;
        RtAudio::StreamParameters input;
        input.deviceId = params.inputDevice;
        input.nChannels = 2;
        input.firstChannel = params.firstInput;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        options.streamName = "Tessivane Remote";
        unsigned frames = params.bufferFrames;
        try {
            audio_->openStream(&output, &input, RTAUDIO_FLOAT64, params.sampleRate, &frames,
                               &RtAudioBackend::onBuffer, this, &options, traceStreamError);
            audio_->startStream();
            return true;
        } catch (const RtAudioError& error) {
            traceAudioError(error);
        }
        closeStream();
        return false;
    }

    bool isStreamOpen() const override { return audio_ && audio_->isStreamOpen(); }
    bool isStreamRunning() const override { return audio_ && audio_->isStreamRunning(); }

    void stopStream() override {
        if (!isStreamRunning()) {
            return;
        }
        // A pass-through has nothing worth draining, and RtAudio's JACK
        // stopStream waits on a condition without holding its mutex: the
        // wake-up can be lost and the wait never end. Aborting skips that wait.
        try {
            audio_->abortStream();
        } catch (const RtAudioError& error) {
            traceAudioError(error);
        }
    }

    void closeStream() override {
        if (!isStreamOpen()) {
            return;
        }
        try {
            audio_->closeStream();
        } catch (const RtAudioError& error) {
            traceAudioError(error);
        }
    }

  private:
    // Non-interleaved: each channel's samples follow the previous channel's.
    static int onBuffer(void* outputBuffer, void* inputBuffer, unsigned frames, double,
                        RtAudioStreamStatus status, void* self) {
        auto* backend = static_cast<RtAudioBackend*>(self);
        auto* out = static_cast<double*>(outputBuffer);
        const auto* in = static_cast<const double*>(inputBuffer);
        double* outputs[2] = {out, out + frames};
        const double* inputs[2] = {in, in == nullptr ? nullptr : in + frames};
        backend->callback_(outputs, inputs, frames, (status & RTAUDIO_OUTPUT_UNDERFLOW) != 0);
        return 0;
    }

    std::unique_ptr<RtAudio> audio_;
    AudioBufferCallback callback_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeRtAudioBackend(int driverIndex) {
    return std::make_unique<RtAudioBackend>(driverIndex == 1 ? RtAudio::UNIX_JACK : defaultApi());
}

}  // namespace tessivane
