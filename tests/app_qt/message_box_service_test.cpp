// The message-box service: a worker's box is shown by the GUI thread while the
// worker goes on, a box already open is not stacked again whoever asks, and
// shutdown dismisses every box and refuses the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <QThread>
#include <QTimer>

#include "platform/qt/qt_message_box_service.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

constexpr const char* kCaption = "Worker caption";

std::string repeatLine(const std::string& text) {
    // The line the service is expected to trace, word for word. It names the text of the message
    // but not its caption.
    return "Message not shown again, its box is open: " + text;
}

std::string refusedLine(const std::string& text) {
    return "Message not shown, boxes are shut down: " + text;
}

std::vector<QMessageBox*> visibleBoxes() {
    std::vector<QMessageBox*> boxes;
    // The list may still hold boxes that are closed but not yet deleted, so only the visible ones
    // count. Widgets belong to the GUI thread, and so does this function.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

std::vector<QMessageBox*> boxesShowing(const std::string& text) {
    std::vector<QMessageBox*> boxes = visibleBoxes();
    // The whole text must match, so a box with a longer message that merely contains this one is
    // left out.
    std::erase_if(boxes, [&](QMessageBox* box) { return box->text().toStdString() != text; });
    return boxes;
}

void closeAll() {
    // Goes through a list made beforehand, so closing a box cannot disturb the loop.
    for (QMessageBox* box : visibleBoxes()) {
        MessageBoxWatcher::pressOk(*box);
    }
}

enum class Asker { GuiThread, Worker };

class MessageBoxServiceTest : public ::testing::Test {
  protected:
    // From a thread of its own, which has ended when this returns.
    void showFromWorker(const std::string& caption, const std::string& text) {
        std::thread worker([&] { service.show(caption, text); });
        // Joining runs no events on the GUI thread. A show() that waited there for its box to be
        // answered would hang here, and the box itself can appear only once the test processes
        // events.
        worker.join();
    }

    // Returns how many boxes the call raised. Each is closed as soon as it
    // appears, so a box wrongly stacked fails the test instead of waiting for
    // a user who never comes.
    int showOnGuiThread(const std::string& text) {
        // Boxes that were open before the call are remembered, so they are neither counted nor
        // closed.
        const std::vector<QMessageBox*> before = visibleBoxes();
        int raised = 0;
        QTimer closer;
        // Fires from the event loop that show() runs while its box is open. When the message is
        // refused or is a repeat, show() returns without such a loop, and the count stays 0.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QMessageBox* box : visibleBoxes()) {
                if (std::find(before.begin(), before.end(), box) == before.end()) {
                    ++raised;
                    // Ends the loop of the box and hides it, so the next tick does not count it a
                    // second time.
                    box->done(QMessageBox::Ok);
                }
            }
        });
        closer.start(10);
        service.show(kCaption, text);
        return raised;
    }

    // Boxes the call raised and left waiting; a worker's never wait.
    int ask(Asker asker, const std::string& text) {
        // The thread has ended, but the GUI thread may not have handled its message yet. The 0
        // therefore says nothing about stacking; the caller has to process events and count the
        // open boxes itself.
        if (asker == Asker::Worker) {
            showFromWorker(kCaption, text);
            return 0;
        }
        return showOnGuiThread(text);
    }

    void TearDown() override {
        // Dismisses whatever a failed test has left open, so that it cannot show up in the next
        // one.
        service.shutdown();
        // An assertion may have left the test before its own join, and destroying a thread that is
        // still joinable ends the whole program.
        if (worker.joinable()) {
            worker.join();
        }
        // Deletion asked for with deleteLater() waits for an event loop; sending the events by
        // name carries it out before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<std::string> traced;  // GUI thread only
    // Built after the list it writes to and so destroyed before it. The line is copied into a
    // string, as the view need not outlive the call.
    QtMessageBoxService service{[this](std::string_view line) { traced.emplace_back(line); }};
    std::thread worker;
};

TEST_F(MessageBoxServiceTest, WorkerReturnsAtOnceAndItsBoxStaysOpenWithoutAModalLoop) {
    // Written by the worker and read by the GUI thread, hence atomic.
    std::atomic<bool> returned{false};
    worker = std::thread([&] {
        // The tags must come out as written: the text is compared with them included, and the
        // format must be plain text.
        service.show(kCaption, "<b>not markup</b>");
        returned.store(true);
    });
    // Nobody presses OK: a worker waiting for it would never get here.
    ASSERT_TRUE(processEventsUntil([&] { return returned.load(); }));
    worker.join();

    ASSERT_TRUE(processEventsUntil([] { return boxesShowing("<b>not markup</b>").size() == 1; }));
    QMessageBox& box = *boxesShowing("<b>not markup</b>").front();
    // A worker asked for the box, yet it must live in the GUI thread, where Qt wants its widgets.
    EXPECT_EQ(box.thread(), QThread::currentThread());
    EXPECT_EQ(box.windowTitle().toStdString(), kCaption);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.windowModality(), Qt::NonModal);
    MessageBoxWatcher::pressOk(box);
    EXPECT_TRUE(visibleBoxes().empty());
    EXPECT_TRUE(traced.empty());
}

TEST_F(MessageBoxServiceTest, BoxOnTheGuiThreadIsModalAndShowReturnsAfterItsOk) {
    std::vector<Qt::WindowModality> shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        shown.push_back(box.windowModality());
        MessageBoxWatcher::pressOk(box);
    });
    service.show(kCaption, "Right here");
    // Checked straight after show(): the box must have come and been answered before the call
    // returned.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], Qt::NonModal);
    // Closed, so the same text may come again.
    service.show(kCaption, "Right here");
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(traced.empty());
}

TEST_F(MessageBoxServiceTest, WorkerAskingAgainWhileTheBoxIsOpenGetsNoSecondBoxUntilItCloses) {
    worker = std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            service.show(kCaption, "again");
        }
    });
    // No events run during the join, so all three calls are over before the first box can appear.
    // The first gives the box and the other two a trace line each.
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return traced.size() == 2; }));
    std::vector<QMessageBox*> boxes = boxesShowing("again");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(traced, ::testing::ElementsAre(repeatLine("again"), repeatLine("again")));

    MessageBoxWatcher::pressOk(*boxes.front());
    // At once, before the closed box is even deleted.
    EXPECT_EQ(showOnGuiThread("again"), 1);
    showFromWorker(kCaption, "again");
    ASSERT_TRUE(processEventsUntil([] { return boxesShowing("again").size() == 1; }));
    // Still the two lines from the start: neither of the later messages was taken for a repeat.
    EXPECT_EQ(traced.size(), 2u);
}

// The first box is modal when the GUI thread asks, and the repeat then comes
// from inside its loop.
TEST_F(MessageBoxServiceTest, RepeatOfAnOpenBoxIsTracedNotStackedWhicheverThreadsAsk) {
    struct Case {
        const char* name;
        Asker first;
        Asker repeat;
    };
    // Both threads in both orders, since a box from a worker is not modal and one from the GUI
    // thread is.
    const Case cases[] = {
        {"worker, then worker", Asker::Worker, Asker::Worker},
        {"worker, then GUI thread", Asker::Worker, Asker::GuiThread},
        {"GUI thread, then worker", Asker::GuiThread, Asker::Worker},
        {"GUI thread, then GUI thread", Asker::GuiThread, Asker::GuiThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traced.clear();
        const std::string text = std::string("open: ") + c.name;
        // Starts at -1 so that a repeat which never ran fails the check for 0 below.
        int stacked = -1;
        std::size_t boxesWhileOpen = 0;
        auto repeatWhileOpen = [&] {
            stacked = ask(c.repeat, text);
            // A worker's repeat is traced only when the GUI thread gets to it, so events have to
            // run before the boxes are counted.
            EXPECT_TRUE(processEventsUntil([&] { return !traced.empty(); }));
            boxesWhileOpen = boxesShowing(text).size();
            // Also ends the first show() when it came from the GUI thread; without this it would
            // go on waiting for an answer.
            closeAll();
        };
        if (c.first == Asker::Worker) {
            showFromWorker(kCaption, text);
            ASSERT_TRUE(processEventsUntil([&] { return boxesShowing(text).size() == 1; }));
            repeatWhileOpen();
        } else {
            // The show() below does not return while its box is open, so the repeat has to be
            // started by a timer that fires inside its loop.
            QTimer inside;
            inside.setSingleShot(true);
            QObject::connect(&inside, &QTimer::timeout, repeatWhileOpen);
            inside.start(0);
            service.show(kCaption, text);
        }
        EXPECT_EQ(stacked, 0);
        EXPECT_EQ(boxesWhileOpen, 1u);
        EXPECT_THAT(traced, ::testing::ElementsAre(repeatLine(text)));
        EXPECT_TRUE(visibleBoxes().empty());
    }
}

TEST_F(MessageBoxServiceTest, DifferentMessagesEachGetABox) {
    using Message = std::pair<std::string, std::string>;  // caption, text
    // Once the captions are equal and the texts differ, once the other way round: a message is a
    // repeat only when both are the same.
    const std::pair<Message, Message> cases[] = {
        {{kCaption, "one"}, {kCaption, "two"}},
        {{"First caption", "same"}, {"Second caption", "same"}},
    };
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(first.second + " / " + second.second);
        showFromWorker(first.first, first.second);
        showFromWorker(second.first, second.second);
        // The two boxes must be open together; one after the other would not show that they are
        // told apart.
        ASSERT_TRUE(processEventsUntil([] { return visibleBoxes().size() == 2; }));
        std::vector<Message> shown;
        for (QMessageBox* box : visibleBoxes()) {
            shown.emplace_back(box->windowTitle().toStdString(), box->text().toStdString());
        }
        // The order in which Qt lists its windows means nothing here, so only the contents are
        // compared.
        EXPECT_THAT(shown, ::testing::UnorderedElementsAre(first, second));
        EXPECT_TRUE(traced.empty());
        closeAll();
    }
}

TEST_F(MessageBoxServiceTest, ShutdownDismissesEveryOpenBoxAndLaterShowsDoNothing) {
    // One box from a worker and one on the GUI thread are open when shutdown comes, so both kinds
    // have to be dismissed.
    showFromWorker(kCaption, "from a worker");
    ASSERT_TRUE(processEventsUntil([] { return boxesShowing("from a worker").size() == 1; }));
    std::size_t leftOpen = 0;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        service.shutdown();
        // Counted before closeAll(), which would otherwise hide a box that shutdown had left open.
        leftOpen = visibleBoxes().size();
        closeAll();  // lets show() return even if shutdown failed to
    });
    inside.start(0);
    service.show(kCaption, "on the GUI thread");
    EXPECT_EQ(leftOpen, 0u);
    EXPECT_TRUE(service.isShutDown());

    showFromWorker(kCaption, "worker, too late");
    EXPECT_EQ(showOnGuiThread("GUI thread, too late"), 0);
    ASSERT_TRUE(processEventsUntil([&] { return traced.size() == 2; }));
    // One message comes from a worker and one from the GUI thread, so their lines may be traced in
    // either order.
    EXPECT_THAT(traced, ::testing::UnorderedElementsAre(refusedLine("worker, too late"),
                                                        refusedLine("GUI thread, too late")));
    EXPECT_TRUE(visibleBoxes().empty());
}

// The worker asked before shutdown, the GUI thread gets to it only after.
TEST_F(MessageBoxServiceTest, BoxStillPostedAtShutdownIsNeverShown) {
    showFromWorker(kCaption, "posted");
    // No events have run since the worker asked, so its message is still waiting at this point. It
    // is refused when the GUI thread reaches it, which gives the one trace line below.
    service.shutdown();
    ASSERT_TRUE(processEventsUntil([&] { return !traced.empty(); }));
    EXPECT_THAT(traced, ::testing::ElementsAre(refusedLine("posted")));
    EXPECT_TRUE(visibleBoxes().empty());
}

}  // namespace
}  // namespace tessivane::testing
