// The run every soak makes: its cycles while a user clicks keys of the
// controller's panel, then the summary line and what every soak holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "controller/tessivane_controller.h"
#include "tests/soak/soak_support.h"

namespace tessivane::testing {

inline void runSoak(TessivaneController& controller, FaultPlan& plan, SoakTally& tally,
                    const char* link, const std::function<void(const SoakFault&)>& runCycle) {
    int presses = 0;
    {
        PanelPresser presser([&](int key) { controller.press(key); },
                             [&] { return controller.queuedPresses().size(); });
        for (int cycle = 1; cycle <= kSoakCycles && !::testing::Test::HasFatalFailure(); ++cycle) {
            runCycle(plan.next());
            tally.noteCycle(cycle);
        }
        presses = presser.pressesMade();
    }
    std::cout << tally.summary(link, plan.seed(), presses) << std::endl;
    EXPECT_EQ(tally.cycles, kSoakCycles) << "seed " << plan.seed();
    EXPECT_EQ(tally.dumpsDecoded, tally.dumpsSent);
    EXPECT_GT(tally.dumpsSent, kSoakCycles / 4);
    EXPECT_GT(presses, 0);
    EXPECT_LE(tally.heldEndKiB - tally.heldSettledKiB, kSoakGrowthLimitKiB);
}

}  // namespace tessivane::testing
