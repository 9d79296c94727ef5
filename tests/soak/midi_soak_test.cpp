// The MIDI link under the same thousand faulty answers, with the unit's
// replies cut into the 1024-byte pieces its own MIDI interface sends, and
// pieces lost or doubled on the way as a busy MIDI system does. A dump that
// arrives whole is shown; a damaged one never puts a wrong screen up.
#include <gtest/gtest.h>

#include "controller/sysex_receiver.h"
#include "controller/tessivane_controller.h"
#include "gui/panel.h"
#include "gui/screen_display.h"
#include "platform/midi_ports.h"
#include "platform/serial_port_lib.h"
#include "sim/midi_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/e2e/controller_panel.h"
#include "tests/e2e/link_fixture.h"
#include "tests/soak/soak_run.h"
#include "tests/soak/soak_support.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::testing {
namespace {

using sim::Misbehaviour;

constexpr std::size_t kUnitPieceSize = 1024;
constexpr int kLostPiecePercent = 3;
constexpr int kDoubledPiecePercent = 3;
constexpr std::chrono::seconds kAnswerLimit{10};

// A cable has no port list: it is always connected.
template <class Ports>
class Cable : public Ports {
  public:
    std::vector<std::string> portNames() override { return {}; }
    void closePort() override {}
    bool openPort(unsigned, const std::string&) override { return true; }
    bool openVirtualPort(const std::string&) override { return true; }
};

// The cable from the program to the unit's MIDI input: what the controller
// sends reaches the unit's handler at once.
class CableToUnit : public Cable<MidiInput>, public SysexOut {
  public:
    void setHandler(Handler handler) override {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    void sendSysex(const std::uint8_t* data, std::size_t size) override {
        std::lock_guard lock(mutex_);
        if (handler_) {
            handler_(0.0, data, size);
        }
    }

  private:
    std::mutex mutex_;
    Handler handler_;
};

// The way back: each piece the unit sends is delivered to the program's
// receiver on the sending thread, as the MIDI library's thread would, or
// lost, or delivered twice; at most one piece of an answer is harmed, since
// a lost piece and a doubled one of the same size would make a dump of the
// right length that no receiver could tell from a good one. It counts what went through, so a test
// knows when a whole answer has been handled and whether it came through intact.
class LossyCableFromUnit : public MidiOutput {
  public:
    LossyCableFromUnit(SysexReceiver& receiver, unsigned seed)
        : receiver_(receiver), random_(seed) {}
    std::vector<std::string> portNames() override { return {}; }
    void closePort() override {}
    bool openPort(unsigned, const std::string&) override { return true; }
    bool openVirtualPort(const std::string&) override { return true; }

    void sendMessage(const std::uint8_t* data, std::size_t size) override {
        std::lock_guard lock(mutex_);
        if (!damaged_ && chance(kLostPiecePercent)) {
            damaged_ = true;
        } else {
            receiver_.receive(data, size);
            if (!damaged_ && chance(kDoubledPiecePercent)) {
                damaged_ = true;
                receiver_.receive(data, size);
            }
        }
        bytesCarried_ += size;
    }

    // Starts the count for the next answer.
    void beginAnswer() {
        std::lock_guard lock(mutex_);
        bytesCarried_ = 0;
        damaged_ = false;
    }
    std::size_t bytesCarried() const {
        std::lock_guard lock(mutex_);
        return bytesCarried_;
    }
    bool damaged() const {
        std::lock_guard lock(mutex_);
        return damaged_;
    }

  private:
    bool chance(int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
    }

    SysexReceiver& receiver_;
    mutable std::mutex mutex_;
    std::mt19937 random_;  // guarded by mutex_
    std::size_t bytesCarried_ = 0;
    bool damaged_ = false;
};

class MidiSoak : public ::testing::Test {
  protected:
    void SetUp() override {
        setAllScreenUpdateGroups(settings, 0);
        settings.screenRequestDelay = 0;
        panel = makePanelFor(controller);
        ControllerDeps deps(serialPort, settings, clock, boxes);
        deps.targets = panel->targets();
        deps.linkMode = LinkMode::Sysex;
        deps.sysexOut = &toUnit;
        controller = std::make_unique<TessivaneController>(std::move(deps));
        receiver.setTarget(controller.get());
        server = std::make_unique<sim::MidiUnitServer>(
            unit, toUnit, fromUnit,
            sim::MidiUnitServerOptions{kUnitPieceSize, std::chrono::milliseconds{0}});
    }

    void TearDown() override {
        server.reset();
        receiver.setTarget(nullptr);
        controller.reset();
        panel.reset();
    }

    const ScreenBitmapDisplay& display() const { return panel->screenDisplay(); }

    void runCycle(const SoakFault& fault) {
        const char* what = sim::misbehaviourName(fault.mode).data();
        const std::size_t answerSize =
            sim::answerScreenRequest(fault.mode, fault.length, unit.screen()).bytes.size();
        const int dumpsBefore = unit.wholeDumpsSent();
        const std::uint64_t installsBefore = display().imagesInstalled();
        const int requestsBefore = unit.screenRequestCount();
        fromUnit.beginAnswer();
        unit.setMisbehaviour({fault.mode, fault.length, 1});
        controller->scheduleScreenRequest(0);
        ASSERT_TRUE(waitFor(
            [&] {
                return unit.screenRequestCount() > requestsBefore &&
                       fromUnit.bytesCarried() == answerSize;
            },
            kAnswerLimit))
            << what << ": the answer never came through";

        // Pieces are handed over on the sending thread, so the answer is
        // fully handled here.
        const bool wholeDump = unit.wholeDumpsSent() > dumpsBefore;
        const MonoBitmap dumped = unit.lastDumpedScreen();
        if (fault.mode != Misbehaviour::Normal || fromUnit.damaged()) {
            ++tally.faults;
        }
        const std::uint64_t installs = display().imagesInstalled() - installsBefore;
        if (wholeDump && !fromUnit.damaged()) {
            ++tally.dumpsSent;
            ASSERT_EQ(installs, 1u) << what << ": a good dump was not shown once";
            ASSERT_TRUE(displayShowsScreen(display(), dumped)) << what << ": not the screen sent";
            ++tally.dumpsDecoded;
        } else if (wholeDump && installs == 1) {
            // A doubled first or last piece still leaves one whole dump.
            EXPECT_TRUE(displayShowsScreen(display(), dumped)) << what << ": a damaged dump shown";
        } else {
            EXPECT_EQ(installs, 0u) << what << ": a bad answer was shown";
        }
    }

    sim::SimulatedUnit unit;
    LibSerialPort serialPort;  // never opened: the link is MIDI
    AppSettings settings;
    SteadyWaitClock clock;
    CountingMessageBox boxes;
    FaultPlan plan;
    SysexReceiver receiver{settings, boxes, [](std::string_view) {}};
    CableToUnit toUnit;
    LossyCableFromUnit fromUnit{receiver, plan.seed() + 1};
    std::unique_ptr<Panel> panel;
    std::unique_ptr<TessivaneController> controller;
    std::unique_ptr<sim::MidiUnitServer> server;
    SoakTally tally;
};

TEST_F(MidiSoak, EveryWholeDumpIsShownThroughAThousandFaultyAnswers) {
    runSoak(*controller, plan, tally, "MIDI", [&](const SoakFault& fault) { runCycle(fault); });
    EXPECT_EQ(boxes.count(kUnexpectedMidiDataError), 0);
}

}  // namespace
}  // namespace tessivane::testing
