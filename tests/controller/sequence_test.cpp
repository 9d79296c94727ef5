// A sequence is one entry of the press queue: its keys and pauses go out
// together on the poll thread, whatever is pressed meanwhile, and shutdown
// cuts it short between steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "protocol/key_table.h"
#include "protocol/program_change.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

class SequenceRun : public ControllerFixture {
  protected:
    void SetUp() override {
        settings.screenRequestDelay = 100;
        setAllScreenUpdateGroups(settings, 0);
    }

    static void append(Events& events, const Events& more) {
        events.insert(events.end(), more.begin(), more.end());
    }
    // A key of a sequence: no poll interval after it, only the message's own pause.
    static Events sequenceKey(int key) { return {keyWrite(key), sleep(kKeyMessagePauseMs)}; }

    // What programChangeSteps("42") sends, the pause after Program given as `afterProgram`.
    static Events programChangeTo42(const Events& afterProgram) {
        Events events;
        for (int i = 0; i < 20; ++i) {
            append(events, sequenceKey(kCancel));
        }
        events.push_back(sleep(10));
        append(events, sequenceKey(kProgram));
        append(events, afterProgram);
        append(events, sequenceKey(kOne + 3));  // Four
        append(events, sequenceKey(kOne + 1));  // Two
        append(events, sequenceKey(kEnter));
        events.push_back(sleep(10));
        append(events, sequenceKey(kSelect));
        events.push_back(sleep(200));
        append(events, sequenceKey(kParameter));
        events.push_back(sleep(2000));
        events.push_back(sleep(100));  // the screen request's delay
        events.push_back(requestWrite());
        return events;
    }
};

// Three clicks on Seven halfway through the pause after Program: they wait
// for the whole sequence, its screen request included, then go out in order
// a poll interval apart; the pause they came in keeps its full length.
TEST_F(SequenceRun, ClicksDuringAProgramChangeGoOutAfterItInOrder) {
    auto controller = makeController();
    std::optional<std::vector<int>> queuedDuringPause;
    bool clicked = false;
    clock.duringWait = [&](std::chrono::milliseconds length) {
        if (clicked || length.count() != 200) {
            return false;
        }
        clicked = true;
        clock.advance(std::chrono::milliseconds(100));
        for (int i = 0; i < 3; ++i) {
            controller->press(kSeven);
        }
        queuedDuringPause = controller->queuedPresses();
        return true;
    };
    controller->run(programChangeSteps("42"));
    controller->runPollWorkUntilIdle();
    clock.duringWait = {};

    Events expected = programChangeTo42({"woken", sleep(100)});
    expected.push_back(sleep(kPollIntervalMs));
    append(expected, spacedKey(kSeven));
    append(expected, spacedKey(kSeven));
    append(expected, sequenceKey(kSeven));
    EXPECT_EQ(log.events(), expected);
    EXPECT_EQ(queuedDuringPause, (std::vector<int>{kSeven, kSeven, kSeven}));
    EXPECT_TRUE(messageBox.texts().empty());
}

// A sequence waits behind presses made before it, as a press would.
TEST_F(SequenceRun, ASequenceWaitsItsTurnBehindEarlierPresses) {
    auto controller = makeController();
    controller->press(kSeven);
    controller->run({{SequenceStep::Kind::Key, kEnter}, {SequenceStep::Kind::Key, kCancel}});
    controller->press(kOne);
    EXPECT_EQ(controller->queuedPresses(), (std::vector<int>{kSeven, kEnter, kCancel, kOne}));
    controller->runPollWorkUntilIdle();
    Events expected = spacedKey(kSeven);
    append(expected, sequenceKey(kEnter));
    append(expected, sequenceKey(kCancel));
    expected.push_back(sleep(kPollIntervalMs));
    append(expected, sequenceKey(kOne));
    EXPECT_EQ(log.events(), expected);
}

// Steps naming no key are skipped; the rest of the sequence still goes.
TEST_F(SequenceRun, StepsThatNameNoKeyAreSkipped) {
    auto controller = makeController();
    using Kind = SequenceStep::Kind;
    controller->run({{Kind::Key, -1},
                     {Kind::Key, 0},
                     {Kind::Key, kEnter},
                     {Kind::Key, kParameterCount},
                     {Kind::Key, kCancel}});
    controller->runPollWorkUntilIdle();
    Events expected = sequenceKey(kEnter);
    append(expected, sequenceKey(kCancel));
    EXPECT_EQ(log.events(), expected);
    EXPECT_TRUE(messageBox.texts().empty());
}

// Shutdown begun during any wait of the sequence ends it there: nothing more
// is sent or waited for, and `ended` is not called. Left alone, the sequence
// ends once, after its screen request has gone out.
TEST_F(SequenceRun, ShutdownEndsASequenceWithinAStepAndEndedOnlyFollowsAWholeOne) {
    Events allKeys = programChangeTo42({sleep(200)});
    allKeys.resize(allKeys.size() - 3);  // up to Parameter and its own pause

    struct Case {
        const char* name;
        int shutdownInWaitOf;  // ms; 0: no shutdown
        int occurrence;        // which wait of that length, from 1
        Events expected;       // up to the wait shutdown ends
    };
    const Case cases[] = {
        // 20 Cancels of two events each.
        {"after the Cancels", 10, 1, Events(allKeys.begin(), allKeys.begin() + 40)},
        // The Cancels' pause and Program's message; the 20 waits before are the Cancels'.
        {"in Program's own message pause", kKeyMessagePauseMs, 21,
         Events(allKeys.begin(), allKeys.begin() + 42)},
        {"in the long pause after Parameter", 2000, 1, allKeys},
        {"before the screen request", 100, 1,
         [&] {
             Events events = allKeys;
             events.push_back(sleep(2000));
             return events;
         }()},
        {"nowhere", 0, 0, programChangeTo42({sleep(200)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = makeController();
        log.clear();
        int seen = 0;
        clock.duringWait = [&](std::chrono::milliseconds length) {
            if (length.count() != c.shutdownInWaitOf || ++seen != c.occurrence) {
                return false;
            }
            controller->beginShutdown();
            return true;
        };
        int ended = 0;
        std::size_t eventsAtEnd = 0;
        controller->run(programChangeSteps("42"), [&] {
            ++ended;
            eventsAtEnd = log.events().size();
        });
        controller->runPollWorkUntilIdle();
        clock.duringWait = {};

        Events expected = c.expected;
        if (c.shutdownInWaitOf != 0) {
            expected.push_back("woken");
        }
        EXPECT_EQ(log.events(), expected);
        EXPECT_EQ(ended, c.shutdownInWaitOf == 0 ? 1 : 0);
        if (ended == 1) {
            EXPECT_EQ(eventsAtEnd, expected.size());  // after its last step
        }
    }
}

// A program change on a port that cannot be written: one box at its first
// key, nothing after it, and the dialog still hears that it ended. A key
// pressed meanwhile is tried on its own, as usual.
TEST_F(SequenceRun, ASequenceStopsAtItsFirstFailedKeyWithOneBox) {
    port.setPort("/dev/ttyUSB97");
    serialOpenFailure = "/dev/ttyUSB97 does not exist";
    auto controller = makeController();
    port.setOpenState(false);
    log.clear();
    int ended = 0;
    controller->run(programChangeSteps("5"), [&] { ++ended; });
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (Events{"box " + std::string(kProblemCommunicating) +
                                    "\n/dev/ttyUSB97 does not exist"}));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(port.writes().empty());

    log.clear();
    port.setOpenState(true);
    controller->run(programChangeSteps("5"));
    controller->runPollWorkUntilIdle();
    EXPECT_FALSE(port.writes().empty());  // the stop was the failure's, not the sequence's
}

}  // namespace
}  // namespace tessivane::testing
