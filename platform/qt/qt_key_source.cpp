/*
 * Turns the key events Qt delivers to the application's windows into virtual-key calls on the
 * sink. eventFilter() watches the whole application and lets every event travel on; handleKey()
 * tells repeats from real presses and reports each code the table gives for the key. When the
 * application stops being active, or the feed is switched, releaseAll() clears what the sink holds
 * down.
 */
#include "platform/qt/qt_key_source.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/qt/virtual_key_table.h"

namespace tessivane {

QtKeySource::QtKeySource(KeySink& sink)
    : QtKeySource(sink, QGuiApplication::platformName() == QLatin1String("xcb")) {}

QtKeySource::QtKeySource(KeySink& sink, bool repeatsComeAsPairs)
    : sink_(sink), pairsRepeats_(repeatsComeAsPairs) {
    // Read once here, because the filter only hears of later changes.
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QCoreApplication::instance()->installEventFilter(this);
}

QtKeySource::~QtKeySource() {
    // The application object may already be gone, and then there is nothing to detach from.
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

void QtKeySource::setFeeding(bool on) {
    // A call that changes nothing must leave the held keys alone.
    if (feeding_.exchange(on) != on) {
        sink_.releaseAll();
    }
}

bool QtKeySource::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange) {
        const auto state = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        active_ = state == Qt::ApplicationActive;
        // Key releases now go to another program: a key held at this moment
        // would otherwise stay down for good.
        if (!active_) {
            sink_.releaseAll();
        }
        return false;
    }
    // An application-wide filter sees one key event at the window, the focus
    // widget and each of its parents; it counts once, at the window.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) {
        return false;
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!keyEvent->isAutoRepeat() && feeding_) {
        handleKey(*keyEvent);
    }
    return false;
}

void QtKeySource::handleKey(const QKeyEvent& event) {
    const bool press = event.type() == QEvent::KeyPress;
    // Asked before lastRelease_ is cleared, as the answer depends on it. With pairsRepeats_ set, a
    // release and a press of A both stamped 5000 give keyUp(0x41), then keyRepeated(0x41) in place
    // of keyDown(0x41).
    const bool repeat = press && isRepeatOfLastRelease(event);
    lastRelease_.reset();
    if (!press) {
        lastRelease_ = Release{event.key(), event.modifiers(), event.timestamp()};
    }
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    for (int code : virtualKeysForQtKey(event.key(), keypad)) {
        if (repeat) {
            sink_.keyRepeated(code);
        } else if (press) {
            sink_.keyDown(code);
        } else {
            sink_.keyUp(code);
        }
    }
}

bool QtKeySource::isRepeatOfLastRelease(const QKeyEvent& event) const {
    return pairsRepeats_ && lastRelease_ && lastRelease_->key == event.key() &&
           lastRelease_->modifiers == event.modifiers() &&
           lastRelease_->timestamp == event.timestamp();
}

}  // namespace tessivane
