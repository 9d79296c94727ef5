// Key events of the program's own windows (main window, dialogs, message
// boxes), from an application-wide event filter: works wherever Qt does, X11
// and Wayland alike. Also tells whether one of the program's windows is the
// active window, for the hot-keys' foreground rule.
#pragma once

#include <atomic>

#include <QObject>

#include "platform/keyboard_state.h"

namespace tessivane {

class QtKeySource : public QObject {
  public:
    // Installs itself on the application; the QApplication must exist.
    explicit QtKeySource(KeySink& sink);
    ~QtKeySource() override;

    // Off: events are not passed on, because another source already sees
    // these keys. Switching releases every key this source held down.
    void setFeeding(bool on);
    // Any thread: one of the program's windows is the active window.
    bool isApplicationActive() const { return active_.load(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    KeySink& sink_;
    std::atomic<bool> feeding_{true};
    std::atomic<bool> active_{false};
};

}  // namespace tessivane
