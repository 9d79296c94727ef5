// The audio APIs of the Driver Type list (audio_driver_names.h) on RtAudio.
#pragma once

#include <memory>

#include "platform/audio_backend.h"

namespace tessivane {

// Never null. Library errors are printed on stderr and never thrown; an API
// that cannot start reports no devices.
std::unique_ptr<AudioBackend> makeRtAudioBackend(int driverIndex);

}  // namespace tessivane
