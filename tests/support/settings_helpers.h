/*
 * Writes one given value into every update flag of the settings, replacing earlier choices.
 */
#pragma once

#include <cstdint>

#include "controller/app_settings.h"

namespace tessivane::testing {

inline void setAllScreenUpdateGroups(AppSettings& settings, std::uint8_t on) {
    for (Flag& flag : settings.updateOn) {
        flag = on;
    }
}

}  // namespace tessivane::testing
