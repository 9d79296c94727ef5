// An audio API with a fixed device list that records stream requests; a
// started stream runs no thread: tests call runBuffer() themselves.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio_backend.h"

namespace tessivane::testing {

// Holds what the test sets and reads outside the backend, so the record of requests survives when
// a backend is destroyed. It must outlive its factory and the backends made from it, and stay at
// the same address, since they refer back to it.
struct FakeAudioSystem {
    std::vector<AudioDeviceInfo> devices;
    bool openSucceeds = true;
    int apisCreated = 0;
    std::vector<AudioStreamParams> opened;  // every stream request, in order
    bool streamOpen = false;

    AudioBackendFactory factory();
};

class FakeAudioBackend : public AudioBackend {
  public:
    explicit FakeAudioBackend(FakeAudioSystem& system) : system_(system) {}
    ~FakeAudioBackend() override { system_.streamOpen = false; }

    std::vector<AudioDeviceInfo> devices() override { return system_.devices; }
    bool hasControlPanel() const override { return false; }
    void openControlPanel() override {}
    bool openStream(const AudioStreamParams& params, AudioBufferCallback callback) override {
        // Noted before the outcome is decided, so a refused request appears in the list too; a
        // refusal leaves the callback and streamOpen as they were.
        system_.opened.push_back(params);
        if (!system_.openSucceeds) {
            return false;
        }
        callback_ = std::move(callback);
        system_.streamOpen = true;
        return true;
    }
    bool isStreamOpen() const override { return system_.streamOpen; }
    bool isStreamRunning() const override { return system_.streamOpen; }
    void stopStream() override {}
    void closeStream() override { system_.streamOpen = false; }

  private:
    FakeAudioSystem& system_;
    AudioBufferCallback callback_;
};

inline AudioBackendFactory FakeAudioSystem::factory() {
    // The API number is ignored: whichever is asked for, the backend shows the same device list.
    return [this](int) {
        ++apisCreated;
        return std::make_unique<FakeAudioBackend>(*this);
    };
}

}  // namespace tessivane::testing
