// File > Web Remote...: the link a browser opens, to copy, and as a QR code a
// phone can scan; while the web remote is off or cannot listen, the dialog
// says so and what to do. Modeless; it shows what it is given.
#pragma once

#include <string>

#include <QDialog>
#include <QImage>

#include "web/web_remote_config.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessivane {

struct WebRemoteStatus {
    WebRemoteMode mode = WebRemoteMode::Off;
    std::string link;     // while it listens; empty otherwise
    std::string failure;  // why it cannot listen; empty otherwise
};

inline constexpr const char* kWebRemoteCaption = "Web Remote";
inline constexpr const char* kWebRemoteOffText =
    "The web remote is off. To turn it on, open Eventide > Setup and choose \"This computer "
    "only\" or \"Local network\" under Web remote.";

class WebRemoteDialog : public QDialog {
  public:
    explicit WebRemoteDialog(QWidget* parent = nullptr);

    void showStatus(const WebRemoteStatus& status);

    QString message() const;
    QLineEdit* linkField() const { return link_; }
    QPushButton* copyButton() const { return copy_; }
    // The QR code as drawn; null while there is no link.
    const QImage& qrImage() const { return qr_; }

  private:
    QLabel* message_ = nullptr;
    QLineEdit* link_ = nullptr;
    QPushButton* copy_ = nullptr;
    QLabel* code_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QImage qr_;
};

}  // namespace tessivane
