// Message boxes for every thread, shown by the GUI thread. A box asked for on
// the GUI thread is shown at once; one asked for on another thread is queued
// to the GUI thread while the asking thread waits for the user's OK. At
// shutdown the service answers every waiting request, dismisses the open boxes
// and refuses new ones, so that no thread is left waiting on a box.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/message_box.h"
#include "platform/qt/gui_thread_mailbox.h"

class QMessageBox;

namespace tessivane {

class QtMessageBoxService : public MessageBox {
  public:
    // Construct on the GUI thread, after the QApplication.
    QtMessageBoxService();
    ~QtMessageBoxService() override;
    QtMessageBoxService(const QtMessageBoxService&) = delete;
    QtMessageBoxService& operator=(const QtMessageBoxService&) = delete;

    void show(const std::string& caption, const std::string& text) override;

    // GUI thread. Later calls of show() return at once.
    void shutdown();
    bool isShutDown() const;

  private:
    struct Request {
        std::string caption;
        std::string text;
        bool answered = false;  // guarded by mutex_
    };

    bool onGuiThread() const;
    void showFromWorker(const std::string& caption, const std::string& text);
    void present(const std::shared_ptr<Request>& request);
    void runBox(const std::string& caption, const std::string& text);
    void answer(const std::shared_ptr<Request>& request);

    QObject guiContext_;
    // Queued presentations die with it, so none reaches a destroyed service.
    GuiThreadMailbox mailbox_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    bool closed_ = false;                            // guarded by mutex_
    std::vector<std::shared_ptr<Request>> waiting_;  // guarded by mutex_
    std::vector<QPointer<QMessageBox>> openBoxes_;   // GUI thread only
};

}  // namespace tessivane
