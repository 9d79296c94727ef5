// The unit has no program-change message; a program is loaded by pressing keys.
#pragma once

#include <string_view>

#include "protocol/key_sequence.h"

namespace tessivane {

// The longest number the unit's program field takes, in digits.
inline constexpr int kProgramNumberDigits = 8;

// Cancel x20, Program, the typed digits (other characters skipped), Enter,
// Select, Parameter, then a screen request with no extra delay.
Sequence programChangeSteps(std::string_view typedNumber);

}  // namespace tessivane
