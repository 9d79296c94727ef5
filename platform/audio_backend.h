// One audio API (a driver choice of the Preferences dialog) as the program
// uses it: its devices, and one duplex stream of 64-bit float, non-interleaved
// buffers. Implemented on RtAudio; faked in tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivane {

struct AudioDeviceInfo {
    std::string name;
    bool probed = false;  // false: the library could not query the device
    unsigned inputChannels = 0;
    unsigned outputChannels = 0;
    std::vector<unsigned> sampleRates;  // in the library's order
};

struct AudioStreamParams {
    unsigned inputDevice = 0;  // device indices: positions in devices()
    unsigned outputDevice = 0;
    unsigned firstInput = 0;  // first channel of the two used on each side
    unsigned firstOutput = 0;
    unsigned sampleRate = 0;
    unsigned bufferFrames = 0;
};

// Called on the audio library's thread for every buffer: two output and two
// input channels of `frames` samples each.
using AudioBufferCallback = std::function<void(double* const* outputs, const double* const* inputs,
                                               unsigned frames, bool underflow)>;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Every device of this API, in the library's device order.
    virtual std::vector<AudioDeviceInfo> devices() = 0;
    // Whether the API has a driver control panel to open ("ASIO Config...").
    virtual bool hasControlPanel() const = 0;
    virtual void openControlPanel() = 0;
    // Opens and starts the stream. False when it cannot (the library has
    // printed why); no stream is open then.
    virtual bool openStream(const AudioStreamParams& params, AudioBufferCallback callback) = 0;
    virtual bool isStreamOpen() const = 0;
    virtual bool isStreamRunning() const = 0;
    // Errors are printed by the library and otherwise ignored.
    virtual void stopStream() = 0;
    virtual void closeStream() = 0;
};

// Makes the backend of a driver choice (0: the system's default audio, 1:
// JACK). Never null: an API that cannot start has no devices.
using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>(int driverIndex)>;

}  // namespace tessivane
