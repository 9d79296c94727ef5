// The unit has no program-change message; a program is loaded by pressing keys.
// The sequence is data so that a sender (controller, tests) can walk it.
#pragma once

#include <string_view>
#include <vector>

namespace tessivane {

struct ProgramChangeStep {
    enum class Kind { Key, Pause, ScreenRequest };
    Kind kind;
    int value;  // parameter index for Key, milliseconds for Pause, extra delay for ScreenRequest

    bool operator==(const ProgramChangeStep&) const = default;
};

// Cancel x20, Program, the typed digits (other characters skipped), Enter,
// Select, Parameter, then a screen request with no extra delay.
std::vector<ProgramChangeStep> programChangeSteps(std::string_view typedNumber);

}  // namespace tessivane
