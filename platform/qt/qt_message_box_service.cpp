#include "platform/qt/qt_message_box_service.h"

#include <algorithm>
#include <memory>

#include <QMessageBox>

#include "platform/debug_trace.h"

namespace tessivane {

namespace {

QMessageBox* newBox(const std::string& caption, const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(caption),
                                QString::fromStdString(text), QMessageBox::Ok);
    // Texts carry port names and the unit's answers: never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

}  // namespace

QtMessageBoxService::QtMessageBoxService(Trace trace)
    : guiThread_(std::this_thread::get_id()), trace_(std::move(trace)) {
    if (!trace_) {
        trace_ = debugTrace;
    }
}

QtMessageBoxService::~QtMessageBoxService() {
    shutdown();
}

// By the standard library's id rather than QThread::currentThread(), which
// would make Qt adopt every asking thread, the audio system's included.
bool QtMessageBoxService::onGuiThread() const {
    return std::this_thread::get_id() == guiThread_;
}

bool QtMessageBoxService::isShutDown() const {
    return closed_;
}

// Whether to show anything is decided on the GUI thread only, so that a worker
// shares nothing with it but the mailbox.
void QtMessageBoxService::show(const std::string& caption, const std::string& text) {
    if (!onGuiThread()) {
        mailbox_.post([this, caption, text] { present(caption, text); });
        return;
    }
    if (!refused(caption, text)) {
        runBox(caption, text);
    }
}

void QtMessageBoxService::showWithoutWaiting(const std::string& caption, const std::string& text) {
    mailbox_.post([this, caption, text] { present(caption, text); });
}

// GUI thread. A worker that keeps failing asks again and again; one box says
// it, and every repeat leaves a line for the developer instead.
bool QtMessageBoxService::refused(const std::string& caption, const std::string& text) const {
    if (closed_) {
        trace_("Message not shown, boxes are shut down: " + text);
        return true;
    }
    const bool alreadyOpen =
        std::any_of(openBoxes_.begin(), openBoxes_.end(), [&](const OpenBox& open) {
            return !open.box.isNull() && open.caption == caption && open.text == text;
        });
    if (alreadyOpen) {
        trace_("Message not shown again, its box is open: " + text);
    }
    return alreadyOpen;
}

// GUI thread. A box raised by a worker has no owner and blocks no window: the
// main window stays usable (and closable) while the box is up, and nobody
// waits for its OK.
void QtMessageBoxService::present(const std::string& caption, const std::string& text) {
    if (refused(caption, text)) {
        return;
    }
    QMessageBox* box = newBox(caption, text);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, &guiContext_, [this, box] { forget(box); });
    openBoxes_.push_back({caption, text, box});
    box->show();
}

// GUI thread. Its callers go on only after the user's OK.
void QtMessageBoxService::runBox(const std::string& caption, const std::string& text) {
    std::unique_ptr<QMessageBox> box(newBox(caption, text));
    openBoxes_.push_back({caption, text, box.get()});
    box->exec();
    forget(box.get());
}

void QtMessageBoxService::forget(const QMessageBox* box) {
    std::erase_if(openBoxes_, [box](const OpenBox& open) {
        return open.box.isNull() || open.box.data() == box;
    });
}

void QtMessageBoxService::shutdown() {
    closed_ = true;
    // Closing a box forgets it, so the list changes under the loop: walk a copy.
    std::vector<QPointer<QMessageBox>> boxes;
    for (const OpenBox& open : openBoxes_) {
        boxes.push_back(open.box);
    }
    for (const QPointer<QMessageBox>& box : boxes) {
        if (!box.isNull()) {
            box->done(QMessageBox::Ok);
        }
    }
}

}  // namespace tessivane
