#include "platform/qt/qt_message_box_service.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

namespace tessivane {

QtMessageBoxService::QtMessageBoxService() = default;

QtMessageBoxService::~QtMessageBoxService() {
    shutdown();
}

bool QtMessageBoxService::onGuiThread() const {
    return QThread::currentThread() == guiContext_.thread();
}

bool QtMessageBoxService::isShutDown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

void QtMessageBoxService::show(const std::string& caption, const std::string& text) {
    if (isShutDown()) {
        return;
    }
    if (onGuiThread()) {
        runBox(caption, text);
    } else {
        showFromWorker(caption, text);
    }
}

void QtMessageBoxService::showFromWorker(const std::string& caption, const std::string& text) {
    auto request = std::make_shared<Request>(Request{caption, text});
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_) {
        return;
    }
    waiting_.push_back(request);
    mailbox_.post([this, request] { present(request); });
    answered_.wait(lock, [&] { return request->answered; });
}

// GUI thread. A box raised by a worker has no owner and blocks no window: the
// main window stays usable (and closable) while the worker waits for OK.
void QtMessageBoxService::present(const std::shared_ptr<Request>& request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (request->answered) {
            return;
        }
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(request->caption),
                                QString::fromStdString(request->text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, &guiContext_, [this, request] { answer(request); });
    openBoxes_.emplace_back(box);
    box->show();
}

void QtMessageBoxService::answer(const std::shared_ptr<Request>& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    request->answered = true;
    std::erase(waiting_, request);
    answered_.notify_all();
}

void QtMessageBoxService::runBox(const std::string& caption, const std::string& text) {
    std::erase_if(openBoxes_, [](const QPointer<QMessageBox>& open) { return open.isNull(); });
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    openBoxes_.emplace_back(&box);
    box.exec();
    std::erase_if(openBoxes_, [&](const QPointer<QMessageBox>& open) {
        return open.isNull() || open.data() == &box;
    });
}

void QtMessageBoxService::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        for (const auto& request : waiting_) {
            request->answered = true;
        }
        waiting_.clear();
        answered_.notify_all();
    }
    for (const QPointer<QMessageBox>& box : openBoxes_) {
        if (!box.isNull()) {
            box->done(QMessageBox::Ok);
        }
    }
}

}  // namespace tessivane
