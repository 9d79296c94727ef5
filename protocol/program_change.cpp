/*
 * Builds the key presses and pauses that load a program as a list of steps; nothing is sent or
 * waited for here. The order matters, because whoever plays the list presses the keys exactly as
 * they stand in it.
 */
#include "protocol/program_change.h"

#include "protocol/key_table.h"

namespace tessivane {

namespace {
constexpr int kCancelRepeats = 20;
constexpr int kAfterCancelMs = 10;
constexpr int kAfterProgramMs = 200;
constexpr int kAfterEnterMs = 10;
constexpr int kAfterSelectMs = 200;
constexpr int kAfterParameterMs = 2000;

using Kind = SequenceStep::Kind;
}  // namespace

Sequence programChangeSteps(std::string_view typedNumber) {
    Sequence steps;
    for (int i = 0; i < kCancelRepeats; ++i) {
        steps.push_back({Kind::Key, kCancel});
    }
    steps.push_back({Kind::Pause, kAfterCancelMs});
    steps.push_back({Kind::Key, kProgram});
    steps.push_back({Kind::Pause, kAfterProgramMs});
    for (char c : typedNumber) {
        // A skipped character leaves no trace: "1a2" gives One, Two, and text without digits goes
        // straight on to Enter. The digits are not counted, so any limit is the caller's to keep.
        if (auto key = digitKeyIndex(c)) {
            steps.push_back({Kind::Key, *key});
        }
    }
    steps.push_back({Kind::Key, kEnter});
    steps.push_back({Kind::Pause, kAfterEnterMs});
    steps.push_back({Kind::Key, kSelect});
    steps.push_back({Kind::Pause, kAfterSelectMs});
    steps.push_back({Kind::Key, kParameter});
    steps.push_back({Kind::Pause, kAfterParameterMs});
    steps.push_back({Kind::ScreenRequest, 0});
    return steps;
}

}  // namespace tessivane
