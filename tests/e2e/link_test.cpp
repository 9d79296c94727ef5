#include <gtest/gtest.h>

#include "gui/display_checkbox.h"
#include "protocol/messages.h"
#include "tests/e2e/link_fixture.h"

namespace tessivane::testing {
namespace {

using sim::Misbehaviour;
using sim::MisbehaviourSettings;

class Link : public LinkFixture {
protected:
    void setAllGroups(std::uint8_t on) {
        for (Flag* flag : {&settings.updateOnNumbers, &settings.updateOnUpDown,
                           &settings.updateOnCancel, &settings.updateOnEnter,
                           &settings.updateOnSoftKeys, &settings.updateOnArrows,
                           &settings.updateOnSelect, &settings.updateOnParameter,
                           &settings.updateOnProgram, &settings.updateOnProcessor}) {
            *flag = on;
        }
    }
    void press(int paramIndex) {
        controller->reportParameter(paramIndex, 1.0);
        controller->reportParameter(paramIndex, 0.0);
    }
};

TEST_F(Link, EveryKeyArrivesAsItsExactFourteenBytes) {
    startServer();
    setAllGroups(0);
    settings.screenRequestDelay = 0;
    unit.setMisbehaviour({Misbehaviour::Silent});  // Levels and Setup still ask for screens
    startController(true);
    for (int index = kFirstKeyIndex; index < kParameterCount; ++index) {
        const std::size_t before = unit.receivedMessages().size();
        press(index);
        ASSERT_TRUE(waitFor([&] { return unit.receivedMessages().size() > before; }))
            << kKeyTable[index].name;
        const KeyMessage expected = buildKeyMessage(kKeyTable[index].word);
        EXPECT_EQ(unit.receivedMessages()[before], Bytes(expected.begin(), expected.end()))
            << kKeyTable[index].name;
        ASSERT_TRUE(waitFor([&] { return !controller->isPending(index); }));
    }
    EXPECT_TRUE(messageBox.texts().empty());
}

struct PolicyCase {
    int key;
    bool groupsOn;
    bool switchOn;
    int expectedRequests;
    int expectedWait;  // -1: no wait
};

class LinkPolicy : public Link, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(LinkPolicy, RequestsFollowTheGroupsAndTheSwitch) {
    const PolicyCase c = GetParam();
    startServer();
    unit.setMisbehaviour({Misbehaviour::Silent});  // count the requests, answer none
    setAllGroups(c.groupsOn ? 1 : 0);
    startController(false);
    if (!c.switchOn) {
        controller->graphics()
            ->controlAs<DisplayScreenCheckbox>(controller->panelIndices().displayCheckbox)
            ->setScreenUpdate(false);
    }
    press(c.key);
    controller->serviceNextPendingKey();
    sendSentinelAndWait();
    EXPECT_EQ(unit.receivedKeys().front(), c.key);
    EXPECT_EQ(unit.screenRequestCount(), c.expectedRequests);
    const std::vector<int> expectedWaits =
        c.expectedWait < 0 ? std::vector<int>{} : std::vector<int>{c.expectedWait};
    EXPECT_EQ(sleeper.longWaits(), expectedWaits);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LinkPolicy,
    ::testing::Values(PolicyCase{24, false, true, 0, -1},   // One, numbers off
                      PolicyCase{24, true, true, 1, 100},   // One, numbers on
                      PolicyCase{12, false, true, 1, 450},  // Levels: always
                      PolicyCase{14, false, true, 1, 450},  // SetupHold: always
                      PolicyCase{15, true, true, 0, -1},    // Bypass: never
                      PolicyCase{2, true, true, 1, 550},    // Processor: +450
                      PolicyCase{9, true, true, 1, 550},    // Parameter: +450
                      PolicyCase{16, true, true, 1, 370},   // SoftKey1: +270
                      PolicyCase{39, true, true, 1, 175},   // Enter: +75
                      PolicyCase{12, true, false, 0, -1}));  // switch off: no wait either

TEST_F(Link, DumpIsDecodedIntoExactlyTheUnitsScreen) {
    startServer();
    startController(true);
    press(kProgram);
    ASSERT_TRUE(waitFor([&] { return displayShowsUnitScreen(); }));
    for (int key : {24, 25, 36, 3}) {
        press(key);
        ASSERT_TRUE(waitFor([&] { return !controller->isPending(key); }));
    }
    controller->requestScreen(0);
    EXPECT_TRUE(waitFor([&] { return displayShowsUnitScreen(); }));
    EXPECT_TRUE(messageBox.texts().empty());
}

class LinkShortReply : public Link, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LinkShortReply, OnlyThirtyFiveByteRepliesAskAgain) {
    const std::size_t length = GetParam();
    startServer();
    unit.setMisbehaviour({Misbehaviour::ShortReply, length, 1});
    startController(false);
    controller->requestScreen(0);
    ASSERT_TRUE(waitFor([&] { return port.available() > 0; }));
    sleeper.clear();
    controller->serialWorkerPass();  // reads, drops, and asks again when told to
    sendSentinelAndWait();
    const bool asksAgain = length >= 34 && length <= 36;
    EXPECT_EQ(unit.screenRequestCount(), asksAgain ? 2 : 1);
    EXPECT_EQ(sleeper.longWaits(), asksAgain ? std::vector<int>{600} : std::vector<int>{});
    if (asksAgain) {
        ASSERT_TRUE(waitFor([&] { return port.available() > 0; }));
        controller->serialWorkerPass();
        EXPECT_TRUE(displayShowsUnitScreen());
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LinkShortReply, ::testing::Values(33u, 35u, 37u));

struct TransferCase {
    Misbehaviour mode;
    const char* name;
};

class LinkTransfer : public Link, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(LinkTransfer, TheRealScreenIsFound) {
    startServer();
    unit.setMisbehaviour({GetParam().mode, 0, 1});
    startController(true);
    controller->requestScreen(0);
    EXPECT_TRUE(waitFor([&] { return displayShowsUnitScreen(); })) << GetParam().name;
    EXPECT_TRUE(messageBox.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LinkTransfer,
                         ::testing::Values(TransferCase{Misbehaviour::GarbageBeforeDump, "garbage"},
                                           TransferCase{Misbehaviour::TwoDumps, "two dumps"}));

TEST_F(Link, WrongSizeFieldIsReportedAndTheNextDumpDecodes) {
    startServer();
    unit.setMisbehaviour({Misbehaviour::WrongSizeField, 0, 1});
    startController(true);
    controller->requestScreen(0);
    ASSERT_TRUE(waitFor([&] { return !messageBox.texts().empty(); }));
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{kUnexpectedScreenData}));
    EXPECT_FALSE(display().currentImage().has_value());
    controller->requestScreen(0);
    EXPECT_TRUE(waitFor([&] { return displayShowsUnitScreen(); }));
}

TEST_F(Link, PortThatVanishesMidTransferIsSurvivedAndReopened) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessivane-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    startServer({folder / "unit"});
    unit.setMisbehaviour({Misbehaviour::CloseMidDump, 0, 1});
    startController(true);
    controller->requestScreen(0);
    ASSERT_TRUE(waitFor([&] { return server->linesOpened() == 2; }));
    // The worker keeps failing on the dead line until the user re-opens it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(display().currentImage().has_value());

    EXPECT_TRUE(openSerialLink(port, settings, messageBox));
    controller->requestScreen(0);
    EXPECT_TRUE(waitFor([&] { return displayShowsUnitScreen(); }));
    EXPECT_TRUE(messageBox.texts().empty());
    controller.reset();
    server->stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessivane::testing
