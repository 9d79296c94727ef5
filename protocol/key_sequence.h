// A scripted run of keys and pauses that goes to the unit as one piece, such as
// the keys that load a program. Data, so that a sender and tests can walk it.
#pragma once

#include <vector>

namespace tessivane {

struct SequenceStep {
    enum class Kind { Key, Pause, ScreenRequest };
    Kind kind;
    int value;  // key index for Key, milliseconds for Pause, extra delay for ScreenRequest

    bool operator==(const SequenceStep&) const = default;
};

using Sequence = std::vector<SequenceStep>;

}  // namespace tessivane
