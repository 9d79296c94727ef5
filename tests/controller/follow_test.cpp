// The mirror follows the unit: with the switch on, a look at the unit goes out
// a pace after each dump (a second over serial, two over MIDI), only one at a
// time and never ahead of a press; after an answer that never came the unit
// is asked again every five seconds, switch or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

using std::chrono::milliseconds;

class Follow : public ControllerFixture {
  protected:
    void SetUp() override {
        settings.screenRequestDelay = 0;
        setAllScreenUpdateGroups(settings, 0);
    }
    std::unique_ptr<TessivaneController> start(LinkMode mode, bool following) {
        auto controller = makeController(mode);
        settings.followUnit = following ? 1 : 0;
        controller->followSwitched();
        controller->runPollWorkUntilIdle();
        return controller;
    }
    void runFor(TessivaneController& controller, milliseconds span) {
        clock.advance(span);
        controller.runPollWorkUntilIdle();
    }
    // The requests sent since the log was last cleared, over either link.
    int requestsSent() const {
        const Events events = log.events();
        const std::string sysexRequest =
            "sysex " + hexOf(kScreenRequest.data(), kScreenRequest.size());
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
            return e == requestWrite() || e == sysexRequest;
        }));
    }
    void answer(TessivaneController& controller, LinkMode mode) {
        const Bytes dump =
            buildScreenDump(MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)});
        if (mode == LinkMode::Serial) {
            port.queueIncoming(dump);
            readAllWaiting(controller);
            controller.serialWorkerPass();  // the line goes quiet
        } else {
            controller.decodeScreenDump(dump.data() + kDumpStartBytes);  // as the receiver hands it
        }
    }
};

TEST_F(Follow, ALookFollowsEachDumpAtThePaceOfTheLink) {
    struct Case {
        LinkMode mode;
        milliseconds pace;
    };
    for (const Case& c :
         {Case{LinkMode::Serial, milliseconds(1000)}, Case{LinkMode::Sysex, milliseconds(2000)}}) {
        SCOPED_TRACE(c.mode == LinkMode::Serial ? "serial" : "MIDI");
        log.clear();
        auto controller = start(c.mode, true);
        EXPECT_EQ(requestsSent(), 1);  // switched on: a look at once
        for (int round = 0; round < 3; ++round) {
            log.clear();
            runFor(*controller, milliseconds(3000));  // no dump: one at a time
            EXPECT_EQ(requestsSent(), 0);
            answer(*controller, c.mode);
            runFor(*controller, c.pace - milliseconds(1));
            EXPECT_EQ(requestsSent(), 0);
            runFor(*controller, milliseconds(1));
            EXPECT_EQ(requestsSent(), 1);
        }
    }
}

TEST_F(Follow, OffNoDumpBringsALook) {
    auto controller = start(LinkMode::Serial, false);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    answer(*controller, LinkMode::Serial);
    log.clear();
    runFor(*controller, milliseconds(60000));
    EXPECT_EQ(requestsSent(), 0);

    // Switched on and off again before the look was due: none comes.
    settings.followUnit = 1;
    controller->followSwitched();
    settings.followUnit = 0;
    controller->followSwitched();
    runFor(*controller, milliseconds(60000));
    EXPECT_EQ(requestsSent(), 0);
}

// A key pressed while a look is due goes first; the look waits behind it.
TEST_F(Follow, APressGoesBeforeALook) {
    auto controller = start(LinkMode::Serial, true);
    answer(*controller, LinkMode::Serial);
    clock.advance(milliseconds(1000));  // the look is due now
    log.clear();
    controller->press(kEnter);
    controller->runPollWorkUntilIdle();
    const Events events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), keyWrite(kEnter));
    EXPECT_EQ(requestsSent(), 1);
}

// Whatever the switch: no answer, a note, and a new request every five
// seconds until a dump comes (the display takes the note back with it).
TEST_F(Follow, AfterNoAnswerTheUnitIsAskedEveryFiveSeconds) {
    port.setPort("pts/3");
    auto controller = start(LinkMode::Serial, false);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    runFor(*controller, kScreenAnswerTimeout);
    ASSERT_EQ(panel.display->notes(), std::vector<std::string>{"no answer from pts/3"});
    for (int retry = 0; retry < 2; ++retry) {
        log.clear();
        runFor(*controller, kNoAnswerRetry - milliseconds(1));
        EXPECT_EQ(requestsSent(), 0);
        runFor(*controller, milliseconds(1));
        EXPECT_EQ(requestsSent(), 1);
        runFor(*controller, kScreenAnswerTimeout);  // unanswered again
    }
    answer(*controller, LinkMode::Serial);
    EXPECT_EQ(panel.display->installCount(), 1U);
    log.clear();
    runFor(*controller, milliseconds(60000));
    EXPECT_EQ(requestsSent(), 0);  // answered: the retries end
}

}  // namespace
}  // namespace tessivane::testing
