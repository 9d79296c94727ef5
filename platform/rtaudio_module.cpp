// The audio module's entry: the RtAudio backend, made inside the module so
// that the program itself never links RtAudio or the sound servers' libraries.
#include <type_traits>

#include "platform/backend_entry_points.h"
#include "platform/rtaudio_backend.h"

extern "C" [[gnu::visibility("default")]] tessivane::AudioBackend* tessivane_make_audio_backend(
    int driverIndex) {
    static_assert(
        std::is_same_v<decltype(&tessivane_make_audio_backend), tessivane::MakeAudioBackendEntry>);
    return tessivane::makeRtAudioBackend(driverIndex).release();
}
