#include <gtest/gtest.h>

#include "controller/user_messages.h"
#include "gui/display_checkbox.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"
#include "tests/e2e/link_fixture.h"

namespace tessivane::testing {
namespace {

using sim::Misbehaviour;
using sim::MisbehaviourSettings;

class Link : public LinkFixture {
  protected:
    void press(int key) { controller->press(key); }
};

std::vector<Bytes> keyMessagesOf(const std::vector<Bytes>& messages) {
    std::vector<Bytes> keys;
    for (const Bytes& message : messages) {
        if (message.size() > 4 && message[4] == kKeyMessageCode) {
            keys.push_back(message);
        }
    }
    return keys;
}

TEST_F(Link, EveryKeyArrivesAsItsExactFourteenBytes) {
    startServer();
    setAllScreenUpdateGroups(settings, 0);
    settings.screenRequestDelay = 0;
    unit.setMisbehaviour({Misbehaviour::Silent});  // Levels and Setup still ask for screens
    startController(true);
    std::vector<Bytes> expected;
    for (int index = kFirstKeyIndex; index < kParameterCount; ++index) {
        press(index);
        const KeyMessage message = buildKeyMessage(kKeyTable[index].word);
        expected.emplace_back(message.begin(), message.end());
    }
    ASSERT_TRUE(waitFor([&] { return keyMessagesOf(unit.receivedMessages()).size() == 38; }));
    EXPECT_EQ(keyMessagesOf(unit.receivedMessages()), expected);
    // Levels, Setup and SetupHold fold into the burst: one request after its
    // last key, unless the test thread stalled for a whole refresh delay.
    ASSERT_TRUE(waitFor([&] { return unit.screenRequestCount() >= 1; }));
    EXPECT_LE(unit.screenRequestCount(), 3);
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
    setAllScreenUpdateGroups(settings, c.groupsOn ? 1 : 0);
    startController(false);
    if (!c.switchOn) {
        panel->screenSwitch().setScreenUpdate(false);
    }
    press(c.key);
    controller->runPollWorkUntilIdle();
    sendSentinelAndWait();
    EXPECT_EQ(unit.receivedKeys().front(), c.key);
    EXPECT_EQ(unit.screenRequestCount(), c.expectedRequests);
    const std::vector<int> expectedWaits =
        c.expectedWait < 0 ? std::vector<int>{} : std::vector<int>{c.expectedWait};
    EXPECT_EQ(clock.longWaits(), expectedWaits);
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
                      PolicyCase{12, true, false, 0, -1}),  // switch off: no wait either
    [](const auto& info) {
        const PolicyCase& c = info.param;
        return std::string(kKeyTable[c.key].name) + (c.groupsOn ? "GroupsOn" : "GroupsOff") +
               (c.switchOn ? "" : "SwitchOff");
    });

TEST_F(Link, DumpIsDecodedIntoExactlyTheUnitsScreen) {
    startServer();
    startController(true);
    press(kProgram);
    ASSERT_TRUE(waitFor([&] { return displayShows(unit.screen()); }));
    for (int key : {24, 25, 36, 3}) {
        press(key);
        ASSERT_TRUE(waitFor([&] { return controller->queuedPresses().empty(); }));
    }
    controller->scheduleScreenRequest(0);
    EXPECT_TRUE(waitFor([&] { return displayShows(unit.screen()); }));
    EXPECT_TRUE(messageBox.texts().empty());
}

class LinkShortReply : public Link, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LinkShortReply, OnlyThirtyFiveByteRepliesAskAgain) {
    const std::size_t length = GetParam();
    startServer();
    unit.setMisbehaviour({Misbehaviour::ShortReply, length, 1});
    startController(false);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    ASSERT_TRUE(waitFor([&] { return port.available() > 0; }));
    clock.clear();
    readUntilLineQuiet();                // reads, drops, and plans a new request when told to
    controller->runPollWorkUntilIdle();  // where that request waits and goes out
    const MonoBitmap screenAtRequest = unit.screen();
    sendSentinelAndWait();
    const bool asksAgain = length >= 34 && length <= 36;
    EXPECT_EQ(unit.screenRequestCount(), asksAgain ? 2 : 1);
    EXPECT_EQ(clock.longWaits(), asksAgain ? std::vector<int>{600} : std::vector<int>{});
    if (asksAgain) {
        ASSERT_TRUE(waitFor([&] { return port.available() > 0; }));
        readUntilLineQuiet();
        EXPECT_TRUE(displayShows(screenAtRequest));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LinkShortReply, ::testing::Values(33u, 35u, 37u),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

struct TransferCase {
    Misbehaviour mode;
    const char* name;
};

class LinkTransfer : public Link, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(LinkTransfer, TheRealScreenIsFound) {
    startServer();
    unit.setMisbehaviour({GetParam().mode, 0, 1});
    startController(true);
    controller->scheduleScreenRequest(0);
    EXPECT_TRUE(waitFor([&] { return displayShows(unit.screen()); })) << GetParam().name;
    EXPECT_TRUE(messageBox.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LinkTransfer,
                         ::testing::Values(TransferCase{Misbehaviour::GarbageBeforeDump, "Garbage"},
                                           TransferCase{Misbehaviour::TwoDumps, "TwoDumps"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Link, WrongSizeFieldIsReportedAndTheNextDumpDecodes) {
    startServer();
    unit.setMisbehaviour({Misbehaviour::WrongSizeField, 0, 1});
    startController(true);
    controller->scheduleScreenRequest(0);
    ASSERT_TRUE(waitFor([&] { return !messageBox.texts().empty(); }));
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{kUnexpectedScreenData}));
    EXPECT_FALSE(display().currentImage().has_value());
    controller->scheduleScreenRequest(0);
    EXPECT_TRUE(waitFor([&] { return displayShows(unit.screen()); }));
}

// A link of this test process's own in /tmp for the simulated unit's line.
std::filesystem::path shortLinkPath() {
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    int number = ::getpid() % (36 * 36 * 36);
    std::string name = "/tmp/t";
    for (int i = 0; i < 3; ++i, number /= 36) {
        name += digits[number % 36];
    }
    return name;
}

// The line drops in the middle of a dump and the unit is back at once behind
// the same link: the worker opens it again by itself and asks for the screen,
// whose dump is the only one shown. A reopen from Preferences, handed to the
// worker, leaves the link working.
TEST_F(Link, PortThatVanishesMidTransferIsSurvivedAndReopened) {
    const auto link = shortLinkPath();
    startServer({link});
    unit.setMisbehaviour({Misbehaviour::CloseMidDump, 0, 1});
    startController(true);
    controller->scheduleScreenRequest(0);
    ASSERT_TRUE(waitFor([&] { return server->linesOpened() == 2; }));
    ASSERT_TRUE(waitFor([&] { return displayShows(unit.screen()); }));
    EXPECT_EQ(display().imagesInstalled(), 1u) << "the half dump was shown";

    controller->openSerialLink(serialLineSettings(settings));
    press(kProgram);  // asks for the screen it changes
    ASSERT_TRUE(waitFor([&] {
        const auto keys = unit.receivedKeys();
        return !keys.empty() && keys.back() == kProgram;
    }));
    EXPECT_TRUE(
        waitFor([&] { return display().imagesInstalled() == 2 && displayShows(unit.screen()); }));
    EXPECT_TRUE(messageBox.texts().empty()) << messageBox.texts().front();
}

// A link whose device went away is not trusted again until it is made anew.
// Here the link's target is a second link that the test repoints, as a
// pseudo-terminal's number is given to the next terminal opened: the old
// link then reaches another program's line, which must hear nothing. A link
// made anew (same target, new inode) is opened.
TEST_F(Link, ALinkLeftBehindIsNotReopenedUntilItIsMadeAnew) {
    const std::filesystem::path outer = shortLinkPath();
    const std::filesystem::path inner = outer.string() + "i";
    startServer();
    sim::pointLinkAt(inner, server->slavePath());
    sim::pointLinkAt(outer, inner.string());
    settings.serialPort = outer.string();
    ASSERT_TRUE(openSerialLink(port, settings, messageBox));
    startController(true);

    server->stop();
    server.reset();  // the unit's line hangs up
    ASSERT_TRUE(waitFor([&] { return controller->isSerialLinkLost(); }));

    sim::SimulatedUnit other;
    sim::PtyUnitServer otherLine(other);
    sim::pointLinkAt(inner, otherLine.slavePath());
    // Several of the worker's tries, a kReconnectRetry apart.
    std::this_thread::sleep_for(3 * kReconnectRetry);
    EXPECT_TRUE(controller->isSerialLinkLost());
    EXPECT_EQ(other.screenRequestCount(), 0);
    EXPECT_TRUE(other.receivedMessages().empty());

    sim::pointLinkAt(outer, inner.string());  // made anew, in one rename
    EXPECT_TRUE(waitFor([&] { return !controller->isSerialLinkLost(); }));
    EXPECT_TRUE(waitFor([&] { return other.screenRequestCount() == 1; }));

    controller.reset();
    std::filesystem::remove(outer);
    std::filesystem::remove(inner);
}

}  // namespace
}  // namespace tessivane::testing
