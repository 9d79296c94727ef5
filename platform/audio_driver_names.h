// The Driver Type list: driver 0 is the system's default audio (PulseAudio
// where a pulse server runs, else ALSA), driver 1 is JACK. Known without
// loading any audio library.
#pragma once

#include <string>
#include <vector>

namespace tessivane {

// A pulse server listens on PULSE_SERVER or on the user's runtime socket.
bool pulseServerRuns();

// The Driver Type list's texts, by driver index.
std::vector<std::string> audioDriverNames();

}  // namespace tessivane
