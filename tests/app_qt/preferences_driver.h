// Drives the Preferences dialog that Eventide > Setup opens: the dialog is
// modal, so whatever a test does in it runs from inside the dialog's own loop.
#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>

#include "app/dialogs/preferences_dialog.h"

namespace tessivane::testing {

// Runs `drive` on the Preferences dialog once Setup has opened it.
inline void whenPreferencesOpen(const std::function<void(PreferencesDialog&)>& drive) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        if (auto* dialog = dynamic_cast<PreferencesDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            drive(*dialog);
        }
    });
    timer->start(10);
}

}  // namespace tessivane::testing
