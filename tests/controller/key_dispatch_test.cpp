#include <gtest/gtest.h>

#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

using Events = std::vector<std::string>;

class KeyDispatch : public ControllerFixture {};

TEST_F(KeyDispatch, OnlyPressesOfKeyParametersArePending) {
    auto controller = makeController();
    press(*controller, 0);
    press(*controller, 1);
    controller->reportParameter(5, 0.4);  // below the press threshold
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_FALSE(controller->isPending(i)) << i;
    }
    press(*controller, 39);
    EXPECT_TRUE(controller->isPending(39));
}

TEST_F(KeyDispatch, TwoPressesBeforeAPassMergeIntoOneMessage) {
    auto controller = makeController();
    press(*controller, 15);
    press(*controller, 15);
    controller->serviceNextPendingKey();
    controller->serviceNextPendingKey();
    EXPECT_EQ(log.events(), (Events{keyWrite(15), sleep(3)}));
}

TEST_F(KeyDispatch, WaitingPressesGoOutOnePerPassInServiceOrder) {
    setAllScreenUpdateGroups(settings, 0);
    auto controller = makeController();
    for (int index : {39, 24, 3, 15, 9, 10, 17, 16}) {
        press(*controller, index);
    }
    const int expectedOrder[] = {3, 10, 9, 15, 16, 17, 24, 39};
    for (int index : expectedOrder) {
        log.clear();
        controller->serviceNextPendingKey();
        EXPECT_EQ(log.events(), (Events{keyWrite(index), sleep(3)})) << index;
    }
    log.clear();
    controller->serviceNextPendingKey();
    EXPECT_TRUE(log.events().empty());
}

// For every key: its exact message, then the refresh the policy calls for.
TEST_F(KeyDispatch, ScreenUpdatePolicyForEveryKey) {
    settings.screenRequestDelay = 100;
    for (std::uint8_t groupsOn : {0, 1}) {
        setAllScreenUpdateGroups(settings, groupsOn);
        auto controller = makeController();
        for (int index = kFirstKeyIndex; index < kParameterCount; ++index) {
            const KeyInfo& key = kKeyTable[index];
            log.clear();
            press(*controller, index);
            controller->serviceNextPendingKey();
            const bool refresh =
                key.group == UpdateGroup::Always || (groupsOn && key.group != UpdateGroup::Never);
            Events expected{keyWrite(index), sleep(3)};
            if (refresh) {
                expected.push_back(sleep(100 + key.extraDelayMs));
                expected.push_back(requestWrite());
            }
            EXPECT_EQ(log.events(), expected) << key.name << " groups " << int(groupsOn);
        }
    }
}

TEST_F(KeyDispatch, EachGroupFlagControlsOnlyItsKeys) {
    struct Case {
        Flag AppSettings::*flag;
        int key;
        int otherGroupKey;
    };
    const Case cases[] = {
        {&AppSettings::updateOnNumbers, 34, 36},  {&AppSettings::updateOnUpDown, 37, 38},
        {&AppSettings::updateOnCancel, 38, 39},   {&AppSettings::updateOnEnter, 39, 38},
        {&AppSettings::updateOnSoftKeys, 23, 11}, {&AppSettings::updateOnArrows, 6, 11},
        {&AppSettings::updateOnSelect, 11, 2},    {&AppSettings::updateOnParameter, 10, 7},
        {&AppSettings::updateOnProgram, 8, 9},    {&AppSettings::updateOnProcessor, 2, 3},
    };
    for (const Case& c : cases) {
        setAllScreenUpdateGroups(settings, 0);
        settings.*c.flag = 1;
        auto controller = makeController();
        log.clear();
        press(*controller, c.key);
        controller->serviceNextPendingKey();
        EXPECT_EQ(log.events().back(), requestWrite()) << kKeyTable[c.key].name;
        log.clear();
        press(*controller, c.otherGroupKey);
        controller->serviceNextPendingKey();
        EXPECT_EQ(log.events().size(), 2u) << kKeyTable[c.otherGroupKey].name;
    }
}

TEST_F(KeyDispatch, SwitchOffSendsKeysButNoRequestAndWaitsNothing) {
    auto controller = makeController();
    panel.checkbox->on = false;
    press(*controller, 12);  // Levels: always refreshed while the switch is on
    controller->serviceNextPendingKey();
    controller->requestScreen(0);
    EXPECT_EQ(log.events(), (Events{keyWrite(12), sleep(3)}));
}

TEST_F(KeyDispatch, LinkModesChooseTheWay) {
    settings.screenRequestDelay = 0;
    const std::string sysexKey = "sysex " + keyWrite(12).substr(6);
    const std::string sysexRequest = "sysex " + requestWrite().substr(6);
    struct Case {
        LinkMode mode;
        Events expected;
    };
    const Case cases[] = {
        {LinkMode::None, {sleep(3), sleep(350), sysexRequest}},
        {LinkMode::Sysex, {sysexKey, sleep(3), sleep(350), sysexRequest}},
        {LinkMode::Serial, {keyWrite(12), sleep(3), sleep(350), requestWrite()}},
    };
    for (const Case& c : cases) {
        auto controller = makeController(c.mode);
        log.clear();
        press(*controller, 12);
        controller->serviceNextPendingKey();
        EXPECT_EQ(log.events(), c.expected) << static_cast<int>(c.mode);
    }
}

TEST_F(KeyDispatch, FailingWriteShowsOneMessageAndTheNextPressTriesAgain) {
    setAllScreenUpdateGroups(settings, 0);
    auto controller = makeController();
    port.failWrites = true;
    press(*controller, 24);
    controller->serviceNextPendingKey();
    controller->serviceNextPendingKey();
    EXPECT_EQ(log.events(), (Events{"box " + std::string(kProblemCommunicating)}));
    EXPECT_EQ(messageBox.captions(), (std::vector<std::string>{kAppCaption}));

    port.failWrites = false;
    log.clear();
    press(*controller, 24);
    controller->serviceNextPendingKey();
    EXPECT_EQ(log.events(), (Events{keyWrite(24), sleep(3)}));
}

TEST_F(KeyDispatch, ClosedPortReportsKeysAndRequestsAfterTheirWait) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    port.setOpenState(false);
    press(*controller, 7);  // Program, refreshed after 350 ms
    controller->serviceNextPendingKey();
    EXPECT_EQ(log.events(), (Events{"box " + std::string(kProblemCommunicating), sleep(450),
                                    "box " + std::string(kErrorSendingScreenRequest)}));
}

TEST_F(KeyDispatch, WaitBeforeARequestStaysBounded) {
    struct Case {
        int delay;
        int extra;
        int expectedWait;
    };
    const Case cases[] = {
        {-1000, 450, 0}, {-450, 450, 0}, {0, 0, 0}, {2147483647, 450, 2147483647}};
    auto controller = makeController();
    for (const Case& c : cases) {
        settings.screenRequestDelay = c.delay;
        log.clear();
        controller->requestScreen(c.extra);
        EXPECT_EQ(log.events(), (Events{sleep(c.expectedWait), requestWrite()})) << c.delay;
    }
}

TEST_F(KeyDispatch, ProgramChangeWalksTheKeySequence) {
    settings.screenRequestDelay = 100;
    auto controller = makeController();
    controller->runProgramChange("1x2");
    Events expected;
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

}  // namespace
}  // namespace tessivane::testing
