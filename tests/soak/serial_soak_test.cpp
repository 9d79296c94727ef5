// A thousand screen requests over a real pseudo-terminal to the simulated
// unit, half of them answered badly, while a user keeps clicking keys. After
// every fault the mirror keeps the last good screen, every good dump is shown,
// and the process does not grow.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string_view>

#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "controller/traffic_log.h"
#include "controller/user_messages.h"
#include "gui/panel.h"
#include "gui/screen_display.h"
#include "platform/inotify_device_watch.h"
#include "platform/serial_port_lib.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/e2e/controller_panel.h"
#include "tests/e2e/link_fixture.h"
#include "tests/soak/soak_run.h"
#include "tests/soak/soak_support.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::testing {
namespace {

using sim::Misbehaviour;

// The unit answers as fast as the pseudo-terminal takes bytes: the soak is
// about what arrives, not how fast.
constexpr double kInstantLine = 1e9;
constexpr std::chrono::seconds kAnswerLimit{10};

// Counts the transfers the serial worker has seen end, and keeps nothing
// else: the next request waits until the program has read all of an answer,
// since two short answers read as one transfer are one answer of their summed
// length, which the program does not ask again for.
class CountingTrafficLog : public TrafficLog {
  public:
    void link(std::string_view) override {}
    void sent(std::span<const std::uint8_t>) override {}
    void received(std::span<const std::uint8_t>, TransferLink) override { ++received_; }
    int transfersEnded() const { return received_.load(); }

  private:
    std::atomic<int> received_{0};
};

class SerialSoak : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::PtyUnitServerOptions options;
        options.linkPath = folder.path() / "unit";
        options.bytesPerSecond = kInstantLine;
        server = std::make_unique<sim::PtyUnitServer>(unit, options);

        setAllScreenUpdateGroups(settings, 0);
        settings.screenRequestDelay = 0;
        settings.serialPort = options.linkPath.string();
        ASSERT_TRUE(openSerialLink(port, settings, boxes));
        panel = makePanelFor(controller);
        ControllerDeps deps(port, settings, clock, boxes);
        deps.targets = panel->targets();
        deps.linkMode = LinkMode::Serial;
        deps.deviceWatch = &deviceWatch;
        deps.trafficLog = &traffic;
        controller = std::make_unique<TessivaneController>(std::move(deps));
    }

    void TearDown() override {
        controller.reset();
        panel.reset();
        server.reset();
    }

    const ScreenBitmapDisplay& display() const { return panel->screenDisplay(); }

    // The unit answered with a whole dump: it must reach the mirror.
    void expectDumpShown(const std::string& what) {
        ASSERT_TRUE(waitFor([&] { return unit.wholeDumpsSent() > dumpsBefore; }, kAnswerLimit))
            << what << ": the unit never answered";
        lastGood = unit.lastDumpedScreen();
        ++tally.dumpsSent;
        // Two dumps in one answer may come as two transfers: the second then
        // replaces the first at once.
        ASSERT_TRUE(waitFor(
            [&] {
                return display().imagesInstalled() > installsBefore &&
                       displayShowsScreen(display(), lastGood);
            },
            kAnswerLimit))
            << what << ": a good dump was not shown";
        ++tally.dumpsDecoded;
    }

    // Half a dump, then the line drops and the unit is back at once behind
    // the same link: the program opens it again by itself and asks for the
    // screen, whose dump is the only one shown.
    void expectReturnAfterHangUp(const std::string& what) {
        ASSERT_TRUE(waitFor([&] { return server->linesOpened() > linesBefore; }, kAnswerLimit))
            << what << ": the unit never hung up";
        expectDumpShown(what + ", the screen asked for on the link's return");
        EXPECT_EQ(display().imagesInstalled(), installsBefore + 1)
            << what << ": the half dump was shown";
    }

    void runCycle(const SoakFault& fault) {
        dumpsBefore = unit.wholeDumpsSent();
        installsBefore = display().imagesInstalled();
        linesBefore = server->linesOpened();
        const int refusedBefore = boxes.count(kUnexpectedScreenData);
        const int transfersBefore = traffic.transfersEnded();
        const int requestsBefore = unit.screenRequestCount();
        unit.setMisbehaviour({fault.mode, fault.length, 1});
        controller->scheduleScreenRequest(0);

        const std::string what = std::string(sim::misbehaviourName(fault.mode)) + ":" +
                                 std::to_string(fault.length) + " after " + previous;
        previous = what.substr(0, what.find(' '));
        // The next fault is set only once the unit has answered this request.
        ASSERT_TRUE(
            waitFor([&] { return unit.screenRequestCount() > requestsBefore; }, kAnswerLimit))
            << what << ": the request never reached the unit";
        const bool askedAgain = fault.mode == Misbehaviour::ShortReply && fault.length == 35;
        if (sim::carriesWholeDump(fault.mode) || askedAgain) {
            expectDumpShown(what);
        } else if (fault.mode == Misbehaviour::CloseMidDump) {
            expectReturnAfterHangUp(what);
        } else if (fault.mode == Misbehaviour::WrongSizeField) {
            ASSERT_TRUE(waitFor([&] { return boxes.count(kUnexpectedScreenData) > refusedBefore; },
                                kAnswerLimit))
                << what << ": a dump of the wrong size was not refused";
        } else if (fault.mode == Misbehaviour::ShortReply) {
            ASSERT_TRUE(
                waitFor([&] { return traffic.transfersEnded() > transfersBefore; }, kAnswerLimit))
                << what << ": a short answer was never read to its end";
        }
        if (fault.mode != Misbehaviour::Normal) {
            ++tally.faults;
            if (tally.dumpsDecoded > 0) {
                EXPECT_TRUE(displayShowsScreen(display(), lastGood)) << what;
            }
        }
        if (fault.mode == Misbehaviour::WrongSizeField) {
            EXPECT_EQ(display().imagesInstalled(), installsBefore)
                << what << ": a bad dump was shown";
        }
    }

    ScratchFolder folder{"tessivane-soak"};
    sim::SimulatedUnit unit;
    std::unique_ptr<sim::PtyUnitServer> server;
    LibSerialPort port;
    AppSettings settings;
    SteadyWaitClock clock;
    CountingMessageBox boxes;
    InotifyDeviceWatch deviceWatch;
    CountingTrafficLog traffic;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<TessivaneController> controller;

    SoakTally tally;
    MonoBitmap lastGood;
    int dumpsBefore = 0;
    std::uint64_t installsBefore = 0;
    int linesBefore = 0;
    std::string previous = "start";  // the fault before, for the failure messages
};

TEST_F(SerialSoak, EveryGoodDumpIsShownThroughAThousandFaultyAnswers) {
    FaultPlan plan;
    runSoak(*controller, plan, tally, "serial", [&](const SoakFault& fault) { runCycle(fault); });
}

}  // namespace
}  // namespace tessivane::testing
