// What the window tests share: the QApplication, a scratch folder, and a
// watcher that answers message boxes from inside their own event loops.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/port_name.h"
#include "tests/support/scratch_folder.h"

namespace tessivane::testing {

// Points the user's configuration folder (XDG_CONFIG_HOME) at a scratch
// folder for its lifetime; the old value comes back afterwards.
class ScopedConfigHome {
  public:
    ScopedConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            saved_ = old;
        }
        ::setenv("XDG_CONFIG_HOME", scratch_.path().c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const std::filesystem::path& path() const { return scratch_.path(); }

  private:
    ScratchFolder scratch_;
    std::optional<std::string> saved_;
};

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// settings.ini in `folder` for a serial link to the pseudo-terminal `port`,
// with no screen request delay.
inline void writeSerialSettings(const std::filesystem::path& folder, const std::string& port) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.ini")
        << "[communication]\nmode=SERIAL\nscreenrequestdelay=0\n[serial]\nport=" << port << "\n";
}

// Whether this process holds the device a port name stands for (through
// any links) open. The serial worker owns the port, so a test looks at the
// process, not at the port object.
inline bool isOpenInThisProcess(const std::string& portName) {
    std::error_code error;
    const auto device = std::filesystem::canonical(devicePathForPortName(portName), error);
    if (error) {
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == device) {
            return true;
        }
    }
    return false;
}

// The first visible message box among the top-level windows, if any.
inline QMessageBox* visibleMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Calls `onBox` for each message box that appears, from a timer that also
// runs inside the box's own modal loop. `onBox` decides how the box ends.
class MessageBoxWatcher {
  public:
    explicit MessageBoxWatcher(std::function<void(QMessageBox&)> onBox) : onBox_(std::move(onBox)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(10);
    }

    // Presses the box's OK button.
    static void pressOk(QMessageBox& box) {
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    }

  private:
    void look() {
        QMessageBox* box = visibleMessageBox();
        if (box != nullptr && !box->property(kHandled).toBool()) {
            box->setProperty(kHandled, true);
            onBox_(*box);
        }
    }

    std::function<void(QMessageBox&)> onBox_;
    static constexpr const char* kHandled = "tessivaneTestHandled";
    QTimer timer_;
};

// Processes events until `condition` holds or several seconds have passed.
inline bool processEventsUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 15000);
}

}  // namespace tessivane::testing
