/*
 * Shows one status of the web remote at a time as a message, a link with a copy button and a QR
 * code. The constructor builds the widgets once; after that showStatus() is what changes them, and
 * it sets each part anew, so nothing of the previous status stays behind. The same three facts,
 * mode, failure and link, decide both the wording and what is visible.
 */
#include "app/dialogs/web_remote_dialog.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/qr_code_image.h"
#include "platform/qr_code.h"

namespace tessivane {

namespace {

// About 280 pixels across, whatever the link's length: large enough for a
// phone held at arm's length.
constexpr int kQrCodePixels = 280;

// The order matters: Off wins over a failure, and a failure over a link, so the texts that offer a
// link appear only when showStatus() shows one.
QString textFor(const WebRemoteStatus& status) {
    if (status.mode == WebRemoteMode::Off) {
        return QString::fromUtf8(kWebRemoteOffText);
    }
    if (!status.failure.empty()) {
        return QStringLiteral(
                   "The web remote is not running: %1. Choose another port in Eventide > Setup, "
                   "under Web remote, or end the program that holds it.")
            .arg(QString::fromStdString(status.failure));
    }
    if (status.link.empty()) {
        return QStringLiteral("The web remote is not running.");
    }
    return status.mode == WebRemoteMode::ThisComputer
               ? QStringLiteral("Open this link in a browser on this computer:")
               : QStringLiteral(
                     "Open this link in a browser on the studio network, or scan "
                     "the code with a phone:");
}

}  // namespace

WebRemoteDialog::WebRemoteDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kWebRemoteCaption));
    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setObjectName(QStringLiteral("webRemoteMessage"));

    link_ = new QLineEdit;
    link_->setReadOnly(true);
    link_->setObjectName(QStringLiteral("webRemoteLink"));
    copy_ = new QPushButton(QStringLiteral("Copy Link"));
    copy_->setObjectName(QStringLiteral("webRemoteCopyLink"));
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(link_->text()); });
    linkRow_ = new QWidget;
    auto* row = new QHBoxLayout(linkRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(link_, 1);
    row->addWidget(copy_);

    code_ = new QLabel;
    code_->setAlignment(Qt::AlignCenter);
    code_->setObjectName(QStringLiteral("webRemoteCode"));

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    // The widgets above were created without a parent; this layout hands them to the dialog, which
    // then deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(linkRow_);
    layout->addWidget(code_);
    layout->addLayout(buttons);
    // A default status has mode Off, so the link row and the code start hidden.
    showStatus({});
}

QString WebRemoteDialog::message() const {
    return message_->text();
}

void WebRemoteDialog::showStatus(const WebRemoteStatus& status) {
    message_->setText(textFor(status));
    const bool listening =
        status.mode != WebRemoteMode::Off && status.failure.empty() && !status.link.empty();
    // A listening remote can still be without a code, when qrCodeOf() returns none; the link row
    // then shows alone.
    const std::optional<QrCode> code = listening ? qrCodeOf(status.link) : std::nullopt;
    link_->setText(listening ? QString::fromStdString(status.link) : QString());
    // The whole link shows, without scrolling, at any font.
    link_->setMinimumWidth(link_->fontMetrics().horizontalAdvance(link_->text()) +
                           4 * link_->fontMetrics().averageCharWidth());
    linkRow_->setVisible(listening);
    if (code) {
        // Whole device pixels for each module: a code scaled by the screen
        // would blur its edges.
        const qreal ratio = std::max<qreal>(1, std::ceil(devicePixelRatioF()));
        const int side = code->size() + 2 * kQrQuietZoneModules;
        // With 29 modules, side is 37 and 280 / 37 gives 7; at ratio 2 a module takes 14 pixels
        // and the image 518, shown 259 wide. The minimum of 2 lets a dense code outgrow 280: side
        // 185 gives 370.
        const int modulePixels = std::max(2, kQrCodePixels / side) * static_cast<int>(ratio);
        qr_ = qrCodeImage(*code, modulePixels);
        QPixmap picture = QPixmap::fromImage(qr_);
        // Without this the label would show the picture larger by the ratio.
        picture.setDevicePixelRatio(ratio);
        code_->setPixmap(picture);
    } else {
        qr_ = QImage();
        code_->clear();
    }
    code_->setVisible(code.has_value());
    adjustSize();
}

}  // namespace tessivane
