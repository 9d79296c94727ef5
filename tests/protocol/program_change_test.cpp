/*
 * Builds the expected list of key, pause and screen-request steps for typing a program number and
 * compares programChangeSteps with it step for step, so a change to a count, a pause or the order
 * fails here.
 */
#include "protocol/program_change.h"

#include <gtest/gtest.h>

#include "protocol/key_table.h"

namespace tessivane {
namespace {

using Kind = SequenceStep::Kind;

std::vector<SequenceStep> expectedFor(std::vector<int> digitKeys) {
    // With no digits the list has 30 steps. Each digit adds one between the 200 pause and Enter,
    // so "42" expects 32.
    std::vector<SequenceStep> steps(20, {Kind::Key, kCancel});
    steps.push_back({Kind::Pause, 10});
    steps.push_back({Kind::Key, kProgram});
    steps.push_back({Kind::Pause, 200});
    for (int key : digitKeys) {
        steps.push_back({Kind::Key, key});
    }
    steps.push_back({Kind::Key, kEnter});
    steps.push_back({Kind::Pause, 10});
    steps.push_back({Kind::Key, kSelect});
    steps.push_back({Kind::Pause, 200});
    steps.push_back({Kind::Key, kParameter});
    steps.push_back({Kind::Pause, 2000});
    steps.push_back({Kind::ScreenRequest, 0});
    return steps;
}

TEST(ProgramChange, TypedDigitsBecomeKeysAndOtherCharactersAreSkipped) {
    const int two = *digitKeyIndex('2');
    const int four = *digitKeyIndex('4');
    EXPECT_EQ(programChangeSteps("42"), expectedFor({four, two}));
    EXPECT_EQ(programChangeSteps("1x2"), expectedFor({kOne, two}));
    EXPECT_EQ(programChangeSteps("0"), expectedFor({kZero}));
    EXPECT_EQ(programChangeSteps("-."), expectedFor({}));
}

}  // namespace
}  // namespace tessivane
