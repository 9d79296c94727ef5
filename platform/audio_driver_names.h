// The Driver Type list: driver 0 is the system's default audio (PulseAudio
// where a pulse server runs, else ALSA), driver 1 is JACK. Known without
// loading any audio library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane {

// The driver indices of the list, as settings.ini keeps them. JACK is the one
// whose control panel "ASIO Config..." opens.
inline constexpr std::uint16_t kSystemAudioDriver = 0;
inline constexpr std::uint16_t kJackAudioDriver = 1;

// A pulse server listens on PULSE_SERVER or on the user's runtime socket.
bool pulseServerRuns();

// The Driver Type list's texts, by driver index.
std::vector<std::string> audioDriverNames();

}  // namespace tessivane
