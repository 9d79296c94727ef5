// Key events of the program's own windows (main window, dialogs, message
// boxes), from an application-wide event filter: works wherever Qt does, X11
// and Wayland alike. Also tells whether one of the program's windows is the
// active window, for the hot-keys' foreground rule.
#pragma once

#include <atomic>
#include <optional>

#include <QObject>

class QKeyEvent;

#include "platform/keyboard_state.h"

namespace tessivane {

class QtKeySource : public QObject {
  public:
    // Installs itself on the application; the QApplication must exist.
    // Repeats come as release-press pairs where the platform is X11.
    explicit QtKeySource(KeySink& sink);
    QtKeySource(KeySink& sink, bool repeatsComeAsPairs);
    ~QtKeySource() override;

    // Off: events are not passed on, because another source already sees
    // these keys. Switching releases every key this source held down.
    void setFeeding(bool on);
    // Any thread: one of the program's windows is the active window.
    bool isApplicationActive() const { return active_.load(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void handleKey(const QKeyEvent& event);
    bool isRepeatOfLastRelease(const QKeyEvent& event) const;

    KeySink& sink_;
    std::atomic<bool> feeding_{true};
    std::atomic<bool> active_{false};
    // X11 repeats a held key as a release and a press with one timestamp. Qt
    // flags the pair as auto-repeat only when it finds both queued together;
    // a busy program reads them apart, so the pair is recognised here too.
    bool pairsRepeats_ = false;
    struct Release {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
    };
    std::optional<Release> lastRelease_;
};

}  // namespace tessivane
