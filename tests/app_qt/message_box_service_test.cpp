// The message-box service: boxes from worker threads are shown by the GUI
// thread while the worker waits, and shutdown releases every waiting worker.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QThread>

#include "platform/qt/qt_message_box_service.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

class MessageBoxServiceTest : public ::testing::Test {
  protected:
    void startWorker(const char* text) {
        worker = std::thread([this, text] {
            service.show("Worker caption", text);
            workerReturned.store(true);
        });
    }
    void TearDown() override {
        service.shutdown();
        if (worker.joinable()) {
            worker.join();
        }
    }

    QtMessageBoxService service;
    std::thread worker;
    std::atomic<bool> workerReturned{false};
};

TEST_F(MessageBoxServiceTest, WorkerBoxIsShownOnTheGuiThreadAndTheWorkerWaitsForOk) {
    QThread* boxThread = nullptr;
    std::string caption;
    std::string text;
    bool returnedBeforeOk = true;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        boxThread = box.thread();
        caption = box.windowTitle().toStdString();
        text = box.text().toStdString();
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        returnedBeforeOk = workerReturned.load();
        MessageBoxWatcher::pressOk(box);
    });
    startWorker("<b>not markup</b>");
    ASSERT_TRUE(processEventsUntil([&] { return workerReturned.load(); }));
    EXPECT_EQ(boxThread, QThread::currentThread());
    EXPECT_EQ(caption, "Worker caption");
    EXPECT_EQ(text, "<b>not markup</b>");
    EXPECT_FALSE(returnedBeforeOk);
}

TEST_F(MessageBoxServiceTest, BoxOnTheGuiThreadIsShownAtOnce) {
    int shown = 0;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        ++shown;
        MessageBoxWatcher::pressOk(box);
    });
    service.show("Caption", "Right here");
    EXPECT_EQ(shown, 1);
}

// The GUI thread has not yet shown the queued box: shutdown answers the
// request, and the box never appears afterwards.
TEST_F(MessageBoxServiceTest, ShutdownReleasesAWorkerWhoseBoxIsStillQueued) {
    int shown = 0;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        ++shown;
        MessageBoxWatcher::pressOk(box);
    });
    startWorker("queued");
    // Usually the worker is waiting by now; had it not asked yet, it is
    // refused instead. Either way it must return without the GUI thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    service.shutdown();
    worker.join();
    EXPECT_TRUE(workerReturned.load());
    QTest::qWait(100);
    EXPECT_EQ(shown, 0);
}

TEST_F(MessageBoxServiceTest, ShutdownDismissesAnOpenBoxAndReleasesItsWorker) {
    bool sawBox = false;
    MessageBoxWatcher watcher([&](QMessageBox&) {
        sawBox = true;
        service.shutdown();
    });
    startWorker("open");
    ASSERT_TRUE(processEventsUntil([&] { return workerReturned.load(); }));
    EXPECT_TRUE(sawBox);
    EXPECT_EQ(visibleMessageBox(), nullptr);
}

TEST_F(MessageBoxServiceTest, AfterShutdownBoxesReturnAtOnceFromEveryThread) {
    int shown = 0;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        ++shown;
        MessageBoxWatcher::pressOk(box);
    });
    service.shutdown();
    service.show("Caption", "refused on the GUI thread");
    startWorker("refused on a worker");
    worker.join();
    EXPECT_TRUE(workerReturned.load());
    EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace tessivane::testing
