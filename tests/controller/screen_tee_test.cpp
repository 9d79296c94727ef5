// Two front ends on one controller: a dump and a stale note reach both of
// them, and the busy mark stays with the one that draws it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/screen_tee.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

using Notes = std::vector<std::string>;

class ScreenTeeTest : public ControllerFixture {
  protected:
    // The controller reports through the tee: the panel first, `second` beside it.
    std::unique_ptr<TessivaneController> controllerOnTee(ScreenTee& tee) {
        port.setOpenState(true);
        port.setPort("pts/3");
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.targets = tee.targets();
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = false;
        auto controller = std::make_unique<TessivaneController>(std::move(deps));
        panel.attach(*controller);
        return controller;
    }
    static Bytes dumpWithFirstRowLit() {
        std::vector<std::uint8_t> bits(kDumpBitmapBytes, 0x00);
        for (int i = 0; i < 30; ++i) {
            bits[i] = 0xFF;
        }
        return buildScreenDump(MonoBitmap{240, 64, bits});
    }
    RecordingDisplay second;
};

TEST_F(ScreenTeeTest, ADumpReachesBothFrontEndsAlike) {
    ScreenTee tee(panel.targets(), &second, &second);
    auto controller = controllerOnTee(tee);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    port.queueIncoming(dumpWithFirstRowLit());
    readAllWaiting(*controller);

    ASSERT_EQ(panel.display->installCount(), 1u);
    ASSERT_EQ(second.installCount(), 1u);
    const ScreenImage a = panel.display->installs().front();
    const ScreenImage b = second.installs().front();
    ASSERT_EQ(a.width, 240);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    for (int y : {0, 1, 63}) {
        for (int x : {0, 120, 239}) {
            EXPECT_EQ(b.bitmap.at(x, y), a.bitmap.at(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(a.bitmap.at(5, 0), kOpaqueWhite);
    EXPECT_EQ(a.bitmap.at(5, 1), kOpaqueBlack);
}

TEST_F(ScreenTeeTest, AStaleNoteAndItsWithdrawalReachBoth) {
    ScreenTee tee(panel.targets(), &second, &second);
    auto controller = controllerOnTee(tee);
    controller->scheduleScreenRequest(0);
    controller->runPollWorkUntilIdle();
    clock.advance(kScreenAnswerTimeout);
    controller->runPollWorkUntilIdle();
    const Notes noAnswer{"no answer from pts/3"};
    EXPECT_EQ(panel.display->notes(), noAnswer);
    EXPECT_EQ(second.notes(), noAnswer);
}

TEST_F(ScreenTeeTest, TheBusyMarkIsTheFirstsOrTheTeesOwn) {
    ScreenTee withPanel(panel.targets(), &second, &second);
    EXPECT_FALSE(withPanel.exchangeBusy(true));
    EXPECT_TRUE(panel.display->busy());
    EXPECT_FALSE(second.busy());

    // With no first screen (a program with only the web remote) the tee keeps
    // the mark, and an installed image clears it.
    ScreenTee alone(ControllerTargets{}, &second, &second);
    EXPECT_FALSE(alone.exchangeBusy(true));
    EXPECT_TRUE(alone.exchangeBusy(true));
    alone.installImage(ScreenImage{Bitmap(240, 64, kOpaqueBlack), 240, 64, 1});
    EXPECT_FALSE(alone.exchangeBusy(false));
    EXPECT_EQ(second.installCount(), 1u);
}

}  // namespace
}  // namespace tessivane::testing
