// File > Check for Updates on the window's side. The check runs on a thread
// of its own while the main window takes no input; the GUI thread goes on
// with its events (so message boxes of other threads still come up, and
// nothing waits on anything the GUI thread would have to do), and once the
// check has ended it shows the server's text itself.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>

#include "platform/qt/gui_thread_mailbox.h"
#include "update/update_check_thread.h"

class QMessageBox;
class QWidget;

namespace tessivane {

class UpdateCheckCommand {
  public:
    // GUI thread. `window` outlives the command.
    explicit UpdateCheckCommand(QWidget& window);
    // Stops a running check (it ends within moments) and closes its answer.
    ~UpdateCheckCommand();
    UpdateCheckCommand(const UpdateCheckCommand&) = delete;
    UpdateCheckCommand& operator=(const UpdateCheckCommand&) = delete;

    // Asks `host` ("name" or "name:port"). The window takes input again once
    // the check has ended with nothing to say, or its answer is closed.
    void start(const std::string& host);
    // A check runs or its answer is open.
    bool isBusy() const { return busy_; }
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

  private:
    void finish(const std::optional<std::string>& text);
    void showAnswer(const std::string& text);
    void end();

    QWidget& window_;
    std::chrono::milliseconds timeLimit_ = kUpdateTimeLimit;
    GuiThreadMailbox mailbox_;
    std::unique_ptr<UpdateCheckThread> check_;
    QPointer<QMessageBox> answer_;
    bool busy_ = false;
};

}  // namespace tessivane
