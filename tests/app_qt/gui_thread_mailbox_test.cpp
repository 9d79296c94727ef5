// The mailbox runs work from other threads on the GUI thread, in the order
// posted, and whatever the posting thread wrote before posting is seen there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QThread>

#include "platform/qt/gui_thread_mailbox.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

TEST(GuiThreadMailboxTest, WorkFromAnotherThreadRunsOnTheGuiThreadInOrder) {
    GuiThreadMailbox mailbox;
    std::vector<std::string> ran;  // GUI thread only
    bool allOnGuiThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            // Written by the worker, read by the GUI thread: the hand-over
            // must order the two for the thread checker too.
            auto text = std::make_shared<std::string>("work " + std::to_string(i));
            mailbox.post([&, text] {
                allOnGuiThread &= QThread::currentThread() == qApp->thread();
                ran.push_back(*text);
            });
        }
    });
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 50; }));
    EXPECT_TRUE(allOnGuiThread);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ran[i], "work " + std::to_string(i));
    }
}

TEST(GuiThreadMailboxTest, WorkPostedByWorkRunsOnTheNextWakeUp) {
    GuiThreadMailbox mailbox;
    int ran = 0;
    mailbox.post([&] {
        ++ran;
        mailbox.post([&] { ++ran; });
    });
    ASSERT_TRUE(processEventsUntil([&] { return ran == 2; }));
}

TEST(GuiThreadMailboxTest, WorkStillQueuedWhenTheMailboxGoesIsDropped) {
    bool ran = false;
    {
        GuiThreadMailbox mailbox;
        mailbox.post([&] { ran = true; });
    }
    QTest::qWait(50);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tessivane::testing
