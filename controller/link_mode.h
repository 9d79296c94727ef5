#pragma once

#include <cstdint>
#include <string_view>

namespace tessivane {

// Which link carries key messages. Screen requests go out as SysEx in every
// mode but Serial.
enum class LinkMode : std::uint8_t { None = 0, Sysex = 2, Serial = 3 };

// "SYSEX" and "SERIAL" (exact, upper case) select a link; any other text selects none.
inline LinkMode linkModeFromSetting(std::string_view mode) {
    if (mode == "SYSEX") {
        return LinkMode::Sysex;
    }
    if (mode == "SERIAL") {
        return LinkMode::Serial;
    }
    return LinkMode::None;
}

}  // namespace tessivane
