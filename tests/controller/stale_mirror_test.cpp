// When the mirror stops being the unit's screen: a screen request that goes
// unanswered for the link's timeout puts a note on it, unless an answer is
// under way or has come.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

using std::chrono::milliseconds;
using Notes = std::vector<std::string>;

class StaleMirror : public ControllerFixture {
  protected:
    // A screen request goes out now; the answer is due kScreenAnswerTimeout later.
    std::unique_ptr<TessivaneController> controllerThatAsked(LinkMode mode = LinkMode::Serial) {
        port.setPort("pts/3");
        auto controller = makeController(mode);
        controller->setMidiInputName("UM-ONE MIDI 1");
        controller->scheduleScreenRequest(0);
        controller->runPollWorkUntilIdle();
        return controller;
    }
    void runFor(TessivaneController& controller, milliseconds span) {
        clock.advance(span);
        controller.runPollWorkUntilIdle();
    }
    static Bytes wholeDump() {
        return buildScreenDump(
            MonoBitmap{240, 64, std::vector<std::uint8_t>(kDumpBitmapBytes, 0xFF)});
    }
};

TEST_F(StaleMirror, WhatHappensWithinTheTimeoutDecidesTheNote) {
    struct Case {
        const char* what;
        std::function<void(TessivaneController&)> meanwhile;
        Notes atTheTimeout;  // kScreenAnswerTimeout after the request
        Notes later;         // after as long again
    };
    const Notes noAnswer{"no answer from pts/3"};
    const Case cases[] = {
        {"nothing", [](TessivaneController&) {}, noAnswer, noAnswer},
        {"a whole dump",
         [this](TessivaneController& controller) {
             port.queueIncoming(wholeDump());
             controller.serialWorkerPass();
         },
         {},
         {}},
        // A slow line: the answer's bytes keep coming, so it is not overdue
        // until the line has been quiet for the whole timeout.
        {"the first bytes of an answer, then silence",
         [this](TessivaneController& controller) {
             const Bytes dump = wholeDump();
             port.queueIncoming(Bytes(dump.begin(), dump.begin() + 1000));
             controller.serialWorkerPass();
         },
         {},
         noAnswer},
        {"the screen switched off",
         [this](TessivaneController&) { panel.checkbox->set(false); },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The targets outlive each case's controller: only this case's notes count.
        panel.checkbox->on = true;
        const std::size_t notesBefore = panel.display->notes().size();
        const auto notesOfTheCase = [&] {
            const Notes notes = panel.display->notes();
            return Notes(notes.begin() + static_cast<std::ptrdiff_t>(notesBefore), notes.end());
        };
        auto controller = controllerThatAsked();
        ASSERT_EQ(port.writes().back(), Bytes(kScreenRequest.begin(), kScreenRequest.end()));
        runFor(*controller, kScreenAnswerTimeout - milliseconds(1000));
        c.meanwhile(*controller);
        runFor(*controller, milliseconds(1000));
        EXPECT_EQ(notesOfTheCase(), c.atTheTimeout);
        runFor(*controller, kScreenAnswerTimeout);
        EXPECT_EQ(notesOfTheCase(), c.later);
    }
}

// Over MIDI the note names the input the answer should come in on.
TEST_F(StaleMirror, OverMidiTheNoteNamesTheMidiInput) {
    auto controller = controllerThatAsked(LinkMode::Sysex);
    runFor(*controller, kScreenAnswerTimeout);
    EXPECT_EQ(panel.display->notes(), Notes{"no answer from UM-ONE MIDI 1"});

    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    const Bytes dump = wholeDump();
    controller->decodeScreenDump(dump.data() + kDumpStartBytes);
    runFor(*controller, kScreenAnswerTimeout * 2);
    EXPECT_EQ(panel.display->notes(), Notes{"no answer from UM-ONE MIDI 1"});  // no second note
    EXPECT_EQ(panel.display->installCount(), 1u);
}

// Once the program has found a MIDI port of the link gone, presses are
// dropped without a box and the mirror says why, until the port is back.
TEST_F(StaleMirror, AMidiLinkAwayDropsPressesQuietlyUntilItIsBack) {
    auto controller = makeController(LinkMode::Sysex);
    controller->midiLinkAway("H8000:out");
    EXPECT_EQ(panel.display->notes(), Notes{"H8000:out disconnected, waiting for it"});
    log.clear();
    press(*controller, kProgram);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    runFor(*controller, kScreenAnswerTimeout);
    for (const std::string& event : log.events()) {
        EXPECT_EQ(event.rfind("sleep ", 0), 0u) << event;  // nothing sent, nothing said
    }
    EXPECT_EQ(panel.display->notes().size(), 1u);  // and no "no answer" over it

    controller->midiLinkBack();
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events().back(), "sysex " + hexOf(kScreenRequest.data(), kScreenRequest.size()));
    press(*controller, kProgram);
    controller->runPollWorkUntilIdle();
    EXPECT_TRUE(messageBox.texts().empty());
}

}  // namespace
}  // namespace tessivane::testing
