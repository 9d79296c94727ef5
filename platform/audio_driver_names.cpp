/*
 * Labels driver 0 by looking for signs of a pulse server in the environment and the filesystem,
 * without connecting to one.
 */
#include "platform/audio_driver_names.h"

#include <cstdlib>
#include <filesystem>

namespace tessivane {

bool pulseServerRuns() {
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return false;
    }
    // Passing an error code makes a missing or unreadable path give false instead of throwing.
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "pulse" / "native", error);
}

std::vector<std::string> audioDriverNames() {
    return {pulseServerRuns() ? "PulseAudio" : "ALSA", "JACK"};
}

}  // namespace tessivane
