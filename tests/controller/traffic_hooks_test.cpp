// The controller reports what it sends and what each receiver saw arrive to
// its traffic log, on every link, and only what really left or came.
#include <gtest/gtest.h>

#include "controller/sysex_receiver.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/recording_traffic_log.h"

namespace tessivane::testing {
namespace {

using Lines = RecordingTrafficLog::Lines;

MonoBitmap blankScreen() {
    return MonoBitmap{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes, 0)};
}

class TrafficHooks : public ControllerFixture {
  protected:
    std::unique_ptr<TessivaneController> makeLoggedController(LinkMode mode) {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.sysexOut = &sysex;
        deps.targets = panel.targets();
        deps.linkMode = mode;
        deps.startWorkerThreads = false;
        deps.trafficLog = &traffic;
        return std::make_unique<TessivaneController>(std::move(deps));
    }
    RecordingTrafficLog traffic{true};
};

// A key, a key of two bits and a screen request on each link; the serial
// link's failed write and the link that sends no keys leave nothing in the log.
TEST_F(TrafficHooks, SentMessagesAreLoggedOnlyWhenTheyLeave) {
    setAllScreenUpdateGroups(settings, 0);
    const struct {
        const char* name;
        LinkMode mode;
        bool failWrites;
        Lines expected;
    } cases[] = {
        {"serial",
         LinkMode::Serial,
         false,
         {"-> key Program", "-> key ProgramHold", "-> screen request"}},
        {"sysex",
         LinkMode::Sysex,
         false,
         {"-> key Program", "-> key ProgramHold", "-> screen request"}},
        // No link: keys stay home, the screen request still goes as SysEx.
        {"none", LinkMode::None, false, {"-> screen request"}},
        {"serial write failing", LinkMode::Serial, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traffic.clear();
        auto controller = makeLoggedController(c.mode);
        port.failWrites = c.failWrites;
        controller->press(kProgram);
        controller->press(kProgram + 1);  // ProgramHold: its word clears two bits
        controller->scheduleScreenRequest(0);
        controller->runPollWorkUntilIdle();
        EXPECT_EQ(traffic.lines(), c.expected);
    }
}

// One line per part of a transfer, after the transfer has ended; a transfer
// arriving in several reads is still one transfer.
TEST_F(TrafficHooks, SerialTransfersAreLoggedWhole) {
    auto controller = makeLoggedController(LinkMode::Serial);
    Bytes transfer(100, 0x42);
    const Bytes dump = buildScreenDump(blankScreen());
    transfer.insert(transfer.end(), dump.begin(), dump.end());
    port.queueIncoming(Bytes(transfer.begin(), transfer.begin() + 2000));
    port.queueIncoming(Bytes(transfer.begin() + 2000, transfer.end()));
    controller->serialWorkerPass();
    EXPECT_TRUE(traffic.lines().empty());  // under way: nothing is logged in halves
    controller->serialWorkerPass();
    port.queueIncoming(Bytes(35, 0x01));
    controller->serialWorkerPass();
    controller->serialWorkerPass();  // the line goes quiet
    EXPECT_EQ(traffic.lines(),
              (Lines{"<- garbage of 100 bytes (serial)", "<- dump of 3872 bytes (serial)",
                     "<- short reply of 35 bytes (serial)"}));
}

// The dump in the MIDI input's pieces is one line; the thru's channel
// messages are not the unit's traffic, and a stray SysEx message is garbage.
TEST_F(TrafficHooks, SysexTransfersAreLoggedAsTheReceiverJoinsThem) {
    auto controller = makeLoggedController(LinkMode::Sysex);
    SysexReceiver receiver(settings, messageBox);
    receiver.setTarget(controller.get());
    const Bytes dump = buildScreenDump(blankScreen());
    const Bytes noteOn{0x90, 60, 100};
    const Bytes stray{0xF0, 0x1C, 0x70, 0x00, 0x20, 0x01, 0x02, 0xF7};
    receiver.receive(noteOn.data(), noteOn.size());
    for (std::size_t at = 0; at < dump.size(); at += 1024) {
        receiver.receive(dump.data() + at, std::min<std::size_t>(1024, dump.size() - at));
    }
    receiver.receive(stray.data(), stray.size());
    EXPECT_EQ(traffic.lines(),
              (Lines{"<- dump of 3872 bytes (sysex)", "<- garbage of 8 bytes (sysex)"}));
    EXPECT_EQ(panel.display->installCount(), 1u);
}

}  // namespace
}  // namespace tessivane::testing
