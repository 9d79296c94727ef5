// Hands work from any thread to the GUI thread. The work waits in a guarded
// queue and an eventfd watched by the GUI thread's event loop wakes it, so
// every hand-over passes through a lock and a descriptor that the thread
// checker sees. Qt's own posted events synchronise inside its uninstrumented
// libraries, and a checked build would report their captures as races.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QSocketNotifier>

namespace tessivane {

class GuiThreadMailbox {
  public:
    // Construct on the GUI thread, after the QApplication. Work still queued
    // when the mailbox is destroyed is dropped.
    GuiThreadMailbox();
    ~GuiThreadMailbox();
    GuiThreadMailbox(const GuiThreadMailbox&) = delete;
    GuiThreadMailbox& operator=(const GuiThreadMailbox&) = delete;

    // Any thread. The work runs on the GUI thread, in the order posted.
    void post(std::function<void()> work);

  private:
    void runQueuedWork();

    int wakeFd_;
    QSocketNotifier notifier_;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;  // guarded by mutex_
};

}  // namespace tessivane
