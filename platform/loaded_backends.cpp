#include "platform/loaded_backends.h"

#include "platform/backend_entry_points.h"
#include "platform/backend_module.h"
#include "platform/debug_trace.h"

namespace tessivane {

namespace {

// What an audio API that cannot start offers: nothing, and no stream.
class NoAudioBackend final : public AudioBackend {
  public:
    std::vector<AudioDeviceInfo> devices() override { return {}; }
    bool hasControlPanel() const override { return false; }
    void openControlPanel() override {}
    bool openStream(const AudioStreamParams&, AudioBufferCallback) override { return false; }
    bool isStreamOpen() const override { return false; }
    bool isStreamRunning() const override { return false; }
    void stopStream() override {}
    void closeStream() override {}
};

template <class Entry>
Entry moduleEntry(const char* fileName, const char* symbol) {
    std::string why;
    void* address = backendModuleSymbol(fileName, symbol, why);
    if (address == nullptr) {
        debugTrace(std::string("back-end module not loaded: ") + why);
    }
    return reinterpret_cast<Entry>(address);
}

}  // namespace

MidiClients openLoadedMidiClients(const std::string& inputClientName,
                                  const std::string& outputClientName) {
    MidiClients clients;
    if (const auto open =
            moduleEntry<OpenMidiClientsEntry>(kMidiModuleFile, kOpenMidiClientsEntry)) {
        open(inputClientName.c_str(), outputClientName.c_str(), &clients);
    }
    return clients;
}

std::unique_ptr<AudioBackend> makeLoadedAudioBackend(int driverIndex) {
    if (const auto make =
            moduleEntry<MakeAudioBackendEntry>(kAudioModuleFile, kMakeAudioBackendEntry)) {
        if (AudioBackend* backend = make(driverIndex)) {
            return std::unique_ptr<AudioBackend>(backend);
        }
    }
    return std::make_unique<NoAudioBackend>();
}

}  // namespace tessivane
