#include "app/dialogs/update_check_command.h"

#include <system_error>

#include <QMessageBox>
#include <QWidget>

#include "platform/message_box.h"

namespace tessivane {

UpdateCheckCommand::UpdateCheckCommand(QWidget& window) : window_(window) {}

// The check is joined before the mailbox goes, so its last post finds the
// mailbox still there; the mailbox then drops it unrun.
UpdateCheckCommand::~UpdateCheckCommand() {
    check_.reset();
    delete answer_.data();
}

void UpdateCheckCommand::start(const std::string& host) {
    if (busy_) {
        return;
    }
    busy_ = true;
    window_.setEnabled(false);
    FetchOptions options;
    options.timeLimit = timeLimit_;
    try {
        check_ = std::make_unique<UpdateCheckThread>(
            host, options, [this](std::optional<std::string> text) {
                mailbox_.post([this, text = std::move(text)] { finish(text); });
            });
    } catch (const std::system_error&) {
        // No thread for the check: it ends as a failed check does, unseen.
        end();
    }
}

// GUI thread. The check's thread has done its last step; the join only
// waits for it to leave.
void UpdateCheckCommand::finish(const std::optional<std::string>& text) {
    check_.reset();
    if (text) {
        showAnswer(*text);
    } else {
        end();
    }
}

// Shown as plain text: whatever markup the server sends is not rendered.
void UpdateCheckCommand::showAnswer(const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kAppCaption),
                                QString::fromStdString(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [this] { end(); });
    answer_ = box;
    box->show();
}

void UpdateCheckCommand::end() {
    busy_ = false;
    window_.setEnabled(true);
}

}  // namespace tessivane
