// Message boxes for every thread, shown by the GUI thread. A box asked for on
// the GUI thread is modal and shown at once. One asked for on another thread
// is posted to the GUI thread, which shows it without a modal loop; the asking
// thread returns straight away. Whoever asks, a caption and text already open
// are not stacked a second time: each repeat is only traced. At shutdown the
// open boxes are dismissed and later requests, including those still posted,
// are refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/message_box.h"
#include "platform/qt/gui_thread_mailbox.h"

class QMessageBox;

namespace tessivane {

class QtMessageBoxService : public MessageBox {
  public:
    using Trace = std::function<void(std::string_view)>;

    // Construct on the GUI thread, after the QApplication. `trace` takes the
    // developer's lines, always on the GUI thread (debugTrace when empty).
    explicit QtMessageBoxService(Trace trace = {});
    ~QtMessageBoxService() override;
    QtMessageBoxService(const QtMessageBoxService&) = delete;
    QtMessageBoxService& operator=(const QtMessageBoxService&) = delete;

    void show(const std::string& caption, const std::string& text) override;
    // Any thread, the GUI thread included: the box is shown modeless from the
    // event loop, as a worker's is, and the caller goes on at once.
    void showWithoutWaiting(const std::string& caption, const std::string& text);

    // GUI thread. Later calls of show() show nothing.
    void shutdown();
    bool isShutDown() const;

  private:
    struct OpenBox {
        std::string caption;
        std::string text;
        QPointer<QMessageBox> box;
    };

    bool onGuiThread() const;
    bool refused(const std::string& caption, const std::string& text) const;
    void present(const std::string& caption, const std::string& text);
    void runBox(const std::string& caption, const std::string& text);
    void forget(const QMessageBox* box);

    // Everything below but the mailbox is touched by the GUI thread alone; a
    // worker only reads the GUI thread's id, fixed at construction, and posts.
    const std::thread::id guiThread_;
    Trace trace_;
    QObject guiContext_;
    bool closed_ = false;
    std::vector<OpenBox> openBoxes_;
    // Posted presentations die with it, so none reaches a destroyed service.
    GuiThreadMailbox mailbox_;
};

}  // namespace tessivane
