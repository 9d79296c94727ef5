// The audio APIs of the Driver Type list on RtAudio: driver 0 is the
// system's default audio (PulseAudio where a pulse server runs, else ALSA),
// driver 1 is JACK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_backend.h"

namespace tessivane {

// The Driver Type list's texts, by driver index.
std::vector<std::string> rtAudioDriverNames();

// Never null. Library errors are printed on stderr and never thrown; an API
// that cannot start reports no devices.
std::unique_ptr<AudioBackend> makeRtAudioBackend(int driverIndex);

}  // namespace tessivane
