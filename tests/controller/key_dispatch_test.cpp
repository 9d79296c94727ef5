/*
 * Checks what a key press turns into: whether it is queued, which message and pauses follow, and
 * when a screen request goes out behind it. A typical test sets the delay and the group flags,
 * makes a controller, presses keys or runs a sequence, then runs the poll work on its own thread
 * and compares the event log. The clock is manual, so waits appear in the log with their exact
 * length, and a missing or extra sleep fails a test just as a wrong write does.
 */
#include <gtest/gtest.h>

#include "protocol/program_change.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

class KeyDispatch : public ControllerFixture {
  protected:
    // Joins event lists in the order given, so that spacedKey's three entries can stand beside
    // single ones.
    static Events concat(std::initializer_list<Events> parts) {
        Events all;
        for (const Events& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
};

TEST_F(KeyDispatch, OnlyPressesOfKeyParametersAreQueued) {
    auto controller = makeController();
    // Both ends are covered: -1 lies below the table and kParameterCount is one past its last
    // index, while 0 and 1 are parameters that are not keys.
    for (int notAKey : {-1, 0, 1, kParameterCount}) {
        press(*controller, notAKey);
    }
    EXPECT_TRUE(controller->queuedPresses().empty());
    press(*controller, 39);
    EXPECT_EQ(controller->queuedPresses(), std::vector<int>{39});
}

// Every press is a message of its own, in the order pressed, whatever the
// keys' places in the table; one poll interval apart.
TEST_F(KeyDispatch, PressesGoOutInTheOrderMadeRepeatsIncluded) {
    // With the groups off, none of the keys below brings a refresh, so the log holds nothing but
    // keys and their spacing.
    setAllScreenUpdateGroups(settings, 0);
    auto controller = makeController();
    const std::vector<int> presses{32, 32, 26, 24, 24, 24, 33, 30, 39, 3, 15, 15};
    for (int index : presses) {
        press(*controller, index);
    }
    controller->runPollWorkUntilIdle();
    Events expected;
    for (int index : presses) {
        const Events key = spacedKey(index);
        expected.insert(expected.end(), key.begin(), key.end());
    }
    // Twelve presses give 36 entries, and dropping the last poll interval leaves 35.
    expected.pop_back();  // nothing waits behind the last key
    EXPECT_EQ(log.events(), expected);
}

// No poll work runs here, so nothing drains the queue while it fills.
TEST_F(KeyDispatch, AFullQueueDropsTheNewestPresses) {
    auto controller = makeController();
    for (std::size_t i = 0; i < kMaxQueuedPresses; ++i) {
        press(*controller, 24);
    }
    press(*controller, 39);
    const std::vector<int> queued = controller->queuedPresses();
    EXPECT_EQ(queued.size(), kMaxQueuedPresses);
    // Were the oldest press pushed out instead, the size would be the same but 39 would stand at
    // the back.
    EXPECT_EQ(queued.back(), 24);
}

// For every key: its exact message, then the refresh the policy calls for.
TEST_F(KeyDispatch, ScreenUpdatePolicyForEveryKey) {
    settings.screenRequestDelay = 100;
    for (std::uint8_t groupsOn : {0, 1}) {
        setAllScreenUpdateGroups(settings, groupsOn);
        auto controller = makeController();
        for (int index = kFirstKeyIndex; index < kParameterCount; ++index) {
            const KeyInfo& key = kKeyTable[index];
            clock.advance(std::chrono::seconds(1));  // long after the key before
            controller->runPollWorkUntilIdle();      // asks again after no answer
            log.clear();
            press(*controller, index);
            controller->runPollWorkUntilIdle();
            // Always ignores the flags and Never overrides them; the keys of the other groups
            // follow groupsOn.
            const bool refresh =
                key.group == UpdateGroup::Always || (groupsOn && key.group != UpdateGroup::Never);
            Events expected{keyWrite(index), sleep(3)};
            if (refresh) {
                // The user's delay and the key's own are added: Levels, with 350 ms of its own,
                // waits 450 ms here.
                expected.push_back(sleep(100 + key.extraDelayMs));
                expected.push_back(requestWrite());
            }
            EXPECT_EQ(log.events(), expected) << key.name << " groups " << int(groupsOn);
        }
    }
}

TEST_F(KeyDispatch, EachGroupFlagControlsOnlyItsKeys) {
    struct Case {
        UpdateGroup group;
        int key;
        int otherGroupKey;
    };
    const Case cases[] = {
        {UpdateGroup::Numbers, kDot, kIncrease},
        {UpdateGroup::UpDown, kDecrease, kCancel},
        {UpdateGroup::Cancel, kCancel, kEnter},
        {UpdateGroup::Enter, kEnter, kCancel},
        {UpdateGroup::SoftKeys, kSoftKey4Hold, kSelect},
        {UpdateGroup::Cursor, kRight, kSelect},
        {UpdateGroup::Select, kSelect, kProcessor},
        {UpdateGroup::Parameter, kParameterHold, kProgram},
        {UpdateGroup::Program, kProgramHold, kParameter},
        {UpdateGroup::Processor, kProcessor, kUp},
    };
    for (const Case& c : cases) {
        // The settings outlive each round, so the flag of the case before has to be cleared again.
        setAllScreenUpdateGroups(settings, 0);
        settings.updateOn[c.group] = 1;
        auto controller = makeController();
        log.clear();
        press(*controller, c.key);
        controller->runPollWorkUntilIdle();
        // Just the last entry is compared, because the wait before it differs from key to key.
        EXPECT_EQ(log.events().back(), requestWrite()) << kKeyTable[c.key].name;
        // Takes the clock past the poll interval; otherwise the next key would log a wait of its
        // own and upset the count below.
        clock.advance(std::chrono::seconds(1));
        log.clear();
        press(*controller, c.otherGroupKey);
        controller->runPollWorkUntilIdle();
        // The two entries are the key and its pause. A refresh would add at least the request.
        EXPECT_EQ(log.events().size(), 2u) << kKeyTable[c.otherGroupKey].name;
    }
}

TEST_F(KeyDispatch, SwitchOffSendsKeysButNoRequestAndWaitsNothing) {
    auto controller = makeController();
    panel.checkbox->set(false);
    press(*controller, 12);  // Levels: always refreshed while the switch is on
    controller->runPollWorkUntilIdle();
    // A request asked for directly is dropped too, without a wait or a box.
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (Events{keyWrite(12), sleep(3)}));
    // A sequence's own request is skipped as well, with its wait.
    clock.advance(std::chrono::seconds(1));
    log.clear();
    controller->run({{SequenceStep::Kind::ScreenRequest, 450}});
    controller->runPollWorkUntilIdle();
    EXPECT_TRUE(log.events().empty());
}

TEST_F(KeyDispatch, LinkModesChooseTheWay) {
    settings.screenRequestDelay = 0;
    // Drops the six characters of "write " and keeps the hex, since both links carry the same
    // bytes.
    const std::string sysexKey = "sysex " + keyWrite(12).substr(6);
    const std::string sysexRequest = "sysex " + requestWrite().substr(6);
    struct Case {
        LinkMode mode;
        Events expected;
    };
    // With no link mode the key itself is not sent, yet its pause, its refresh wait and the
    // request remain, and the request goes out as sysex.
    const Case cases[] = {
        {LinkMode::None, {sleep(3), sleep(350), sysexRequest}},
        {LinkMode::Sysex, {sysexKey, sleep(3), sleep(350), sysexRequest}},
        {LinkMode::Serial, {keyWrite(12), sleep(3), sleep(350), requestWrite()}},
    };
    for (const Case& c : cases) {
        auto controller = makeController(c.mode);
        // Also clears away what the previous round's controller logged while closing the port.
        log.clear();
        press(*controller, 12);
        controller->runPollWorkUntilIdle();
        EXPECT_EQ(log.events(), c.expected) << static_cast<int>(c.mode);
    }
}

TEST_F(KeyDispatch, FailingWriteShowsOneMessageAndTheNextPressTriesAgain) {
    setAllScreenUpdateGroups(settings, 0);
    port.setPort("/dev/ttyUSB0");
    auto controller = makeController();
    log.clear();
    port.failWrites = true;
    press(*controller, 24);
    controller->runPollWorkUntilIdle();
    // A failed key has no 3 ms pause after it: the box is the whole log.
    EXPECT_EQ(log.events(), (Events{"box " + std::string(kProblemCommunicating) +
                                    "\n/dev/ttyUSB0: the device stopped working (input/output "
                                    "error)"}));
    EXPECT_EQ(messageBox.captions(), (std::vector<std::string>{kAppCaption}));

    port.failWrites = false;
    clock.advance(std::chrono::seconds(1));
    log.clear();
    press(*controller, 24);
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (Events{keyWrite(24), sleep(3)}));
}

// The box's second line names the port and why: the reason the port did not
// open when that is known, or what the write ran into.
TEST_F(KeyDispatch, AFailedSendNamesThePortAndTheCause) {
    struct Case {
        const char* what;
        std::string portName;
        bool open;
        std::string openFailure;
        std::string secondLine;
    };
    // A known open failure is shown as it stands. Without one the line is built from the port's
    // name, or says that none is chosen when the name is empty.
    const Case cases[] = {
        {"never opened", "/dev/ttyUSB97", false, "/dev/ttyUSB97 does not exist",
         "/dev/ttyUSB97 does not exist"},
        {"closed, cause unknown", "/dev/ttyS0", false, "", "/dev/ttyS0 is not open"},
        {"no port chosen", "", false, "", "no serial port is chosen"},
        {"write failed", "/dev/ttyS1", true, "",
         "/dev/ttyS1: the device stopped working (input/output error)"},
    };
    setAllScreenUpdateGroups(settings, 0);
    for (const Case& c : cases) {
        port.setPort(c.portName);
        serialOpenFailure = c.openFailure;
        auto controller = makeController();
        // Comes after makeController, which always opens the port. Writes are made to fail just
        // for the open case, as the closed ones are meant to be reported as not open.
        port.setOpenState(c.open);
        port.failWrites = c.open;
        log.clear();
        press(*controller, 24);
        controller->runPollWorkUntilIdle();
        EXPECT_EQ(log.events(),
                  (Events{"box " + std::string(kProblemCommunicating) + "\n" + c.secondLine}))
            << c.what;
        port.failWrites = false;
    }
}

// A key that did not go out asks for no screen: one box a press, not two.
TEST_F(KeyDispatch, ClosedPortReportsEachKeyOnceAndAsksForNoScreen) {
    settings.screenRequestDelay = 100;
    port.setPort("/dev/ttyS0");
    auto controller = makeController();
    port.setOpenState(false);
    log.clear();
    press(*controller, 7);   // Program, refreshed after 350 ms
    press(*controller, 12);  // Levels, always refreshed
    controller->runPollWorkUntilIdle();
    const std::string cause = "\n/dev/ttyS0 is not open";
    // Neither key has a pause or a refresh, but the 30 ms between two keys is kept even when the
    // first one failed.
    EXPECT_EQ(log.events(), (Events{"box " + std::string(kProblemCommunicating) + cause, sleep(30),
                                    "box " + std::string(kProblemCommunicating) + cause}));
    log.clear();
    controller->scheduleScreenRequest(0);  // a double click still asks, and is told
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(),
              (Events{sleep(100), "box " + std::string(kErrorSendingScreenRequest) + cause}));
}

TEST_F(KeyDispatch, WaitBeforeARequestStaysBounded) {
    struct Case {
        int delay;
        int extra;
        int expectedWait;
    };
    // The sum is held between 0 and the largest int: -1000 + 450 gives 0 rather than -550, and
    // 2147483647 + 450 stays at 2147483647 instead of overflowing.
    const Case cases[] = {
        {-1000, 450, 0}, {-450, 450, 0}, {0, 0, 0}, {2147483647, 450, 2147483647}};
    for (const Case& c : cases) {
        settings.screenRequestDelay = c.delay;
        auto controller = makeController();
        log.clear();
        controller->run({{SequenceStep::Kind::ScreenRequest, c.extra}});
        controller->runPollWorkUntilIdle();
        // A wait of zero leaves no sleep entry at all, so sleep(0) must not be expected.
        const Events expected = c.expectedWait == 0 ? Events{requestWrite()}
                                                    : Events{sleep(c.expectedWait), requestWrite()};
        EXPECT_EQ(log.events(), expected) << c.delay;
    }
}

TEST_F(KeyDispatch, ProgramChangeWalksTheKeySequence) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    int ended = 0;
    // The x yields no key: the digits sent are 1 and 2, which are kOne and kOne + 1 below.
    controller->run(programChangeSteps("1x2"), [&] { ++ended; });
    EXPECT_TRUE(log.events().empty());  // the poll thread sends it, not the caller
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(ended, 1);
    Events expected;
    // Inside a sequence the keys follow each other after the 3 ms pause alone, with no poll
    // interval between them. The longer waits are steps of the sequence itself.
    for (int i = 0; i < 20; ++i) {
        expected.push_back(keyWrite(kCancel));
        expected.push_back(sleep(3));
    }
    expected.push_back(sleep(10));
    for (const Events& part :
         {Events{keyWrite(kProgram), sleep(3), sleep(200)}, Events{keyWrite(kOne), sleep(3)},
          Events{keyWrite(kOne + 1), sleep(3)}, Events{keyWrite(kEnter), sleep(3), sleep(10)},
          Events{keyWrite(kSelect), sleep(3), sleep(200)},
          Events{keyWrite(kParameter), sleep(3), sleep(2000)},
          Events{sleep(100), requestWrite()}}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(log.events(), expected);
}

// 1 2 3 Enter in a burst: four keys in order and one request, after Enter,
// waiting Enter's extra delay.
TEST_F(KeyDispatch, ABurstAsksForTheScreenOnceAfterItsLastKey) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    for (int index : {int{kOne}, kOne + 1, kOne + 2, int{kEnter}}) {
        press(*controller, index);
    }
    controller->runPollWorkUntilIdle();
    // 175 is the delay of 100 plus Enter's own 75. The refreshes of the three digits leave no
    // trace, neither a wait nor a request.
    EXPECT_EQ(log.events(),
              concat({spacedKey(kOne), spacedKey(kOne + 1), spacedKey(kOne + 2),
                      Events{keyWrite(kEnter), sleep(3), sleep(175), requestWrite()}}));
}

// A press that comes while a refresh waits ends the wait; the request then
// follows the last key with the largest extra delay of the burst.
TEST_F(KeyDispatch, APressDuringTheRefreshWaitFoldsTheRefresh) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    bool pressed = false;
    // Called with the length of a wait; returning true ends that wait early, logged as "woken",
    // and false lets it run. The length of 450 picks out the refresh wait from the key's 3 ms
    // pause. The pressed flag is needed because the second refresh wait is 450 ms as well and
    // would be broken off in turn.
    clock.duringWait = [&](std::chrono::milliseconds length) {
        if (pressed || length.count() != 450) {
            return false;
        }
        pressed = true;
        // More than a poll interval passes, so the new key goes out without a sleep before it.
        clock.advance(std::chrono::milliseconds(200));
        press(*controller, kOne);
        return true;
    };
    press(*controller, kProgram);  // refreshed after 350 + 100 ms
    controller->runPollWorkUntilIdle();
    // The hook refers to locals of this test, while the clock belongs to the fixture and outlives
    // them.
    clock.duringWait = {};
    // The wait starts afresh after the last key: the full 450 ms, not the 250 that were left, with
    // Program's 350 kept as the larger extra delay.
    EXPECT_EQ(log.events(), (Events{keyWrite(kProgram), sleep(3), "woken", keyWrite(kOne), sleep(3),
                                    sleep(450), requestWrite()}));
}

TEST_F(KeyDispatch, KeysThatAskForNoScreenStillFoldAPlannedOne) {
    settings.screenRequestDelay = 0;
    setAllScreenUpdateGroups(settings, 0);
    auto controller = makeController();
    press(*controller, 12);  // Levels: always, 350 ms
    press(*controller, 15);  // Bypass: never asks itself
    controller->runPollWorkUntilIdle();
    // The planned refresh moves behind Bypass and keeps the 350 ms of Levels, so there is no
    // request between the two keys.
    EXPECT_EQ(log.events(),
              concat({spacedKey(12), Events{keyWrite(15), sleep(3), sleep(350), requestWrite()}}));
}

TEST_F(KeyDispatch, AScheduledRequestWaitsOnThePollThreadNotTheCaller) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    controller->scheduleScreenRequest(0);
    // Still empty: scheduling neither waits nor sends, and both happen in the poll work below.
    EXPECT_TRUE(log.events().empty());
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (Events{sleep(100), requestWrite()}));
}

}  // namespace
}  // namespace tessivane::testing
