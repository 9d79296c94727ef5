// Controls reached from a receiving thread while the GUI thread ticks: the
// sanitizer builds watch this for races.
#include <atomic>
#include <thread>

#include "tests/gui/panel_fixture.h"

namespace tessivane {
namespace {

using testing::screenImage;

class WorkerThreads : public testing::PanelGui {};

TEST_F(WorkerThreads, ImagesAndProgressArriveWhileTheGuiDraws) {
    constexpr int kDumps = 60;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int dump = 1; dump <= kDumps; ++dump) {
            for (int percent = 10; percent <= 100; percent += 30) {
                progressBar->setProgress(percent);
            }
            // Every other install comes without the busy mark: the display's
            // own lock must keep it apart from drawing even then.
            if (dump % 2 == 0) {
                display->exchangeBusy(true);
            }
            const std::uint32_t fill = dump % 2 == 0 ? kOpaqueWhite : kOpaqueBlack;
            display->installImage(screenImage(240, 64, fill));
            progressBar->setProgress(0);
            (void)display->currentImage();
        }
        done.store(true);
    });
    int ticks = 0;
    while (!done.load()) {
        display->markDirty();
        gui.onFrameTick();
        if (++ticks % 16 == 0) {
            gui.rescale(ticks % 32 == 0 ? 1.0 : 1.5);
        }
    }
    receiver.join();
    gui.rescale(1.0);
    gui.onFrameTick();

    EXPECT_EQ(progressBar->percentage(), 0);
    EXPECT_FALSE(display->exchangeBusy(false));
    EXPECT_EQ(pixels().at(3, 337), kOpaqueWhite);  // the last dump was white
    EXPECT_EQ(pixels().at(394, 434), kOpaqueWhite);
}

}  // namespace
}  // namespace tessivane
