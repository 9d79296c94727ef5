/*
 * Feeds key presses to the hot-key poller and sends the panel keys it picks to the controller.
 * Presses come from the program's own windows or, where the configuration asks for it and X11
 * allows it, from the whole display; chooseSource() switches between the two. keyDown() marks each
 * press and alerts the controller, and pollHook() is what runs the poller. Load a configuration
 * first, then call startListening(); stopListening() has to come before the controller goes away.
 */
#include "app/window/hot_key_input.h"

#include <QGuiApplication>

#include "hotkeys/hot_key_file.h"
#include "platform/debug_trace.h"
#include "platform/qt/qt_key_source.h"
#include "platform/qt/x11_raw_key_source.h"

namespace tessivane {

HotKeyInput::HotKeyInput(const AppSettings& settings)
    : settings_(settings), poller_(pollerDeps()) {}

HotKeyPollerDeps HotKeyInput::pollerDeps() {
    HotKeyPollerDeps deps(config_, settings_.hotkeysEnabled, marks_);
    deps.programInFront = [this] { return programInFront(); };
    // The poll thread runs the poller: the key joins the queue behind the
    // press being sent, and its area flashes on the GUI thread.
    deps.pressPanelKey = [this](int key) {
        // Null before startListening() and after stopListening(); a key picked then is dropped.
        if (TessivaneController* controller = controller_.load()) {
            controller->press(key);
            if (showPress_) {
                showPress_(key);
            }
        }
    };
    return deps;
}

HotKeyInput::~HotKeyInput() {
    stopListening();
}

namespace {
std::string unreadable(const std::filesystem::path& path, const std::error_code& error) {
    return path.string() + " cannot be read (" + error.message() + ")";
}
}  // namespace

std::string HotKeyInput::loadFile(const std::filesystem::path& settingsFolder) {
    path_ = hotkeysPath(settingsFolder);
    createDefaultHotKeyFile(*path_);
    const std::error_code error = reloadHotKeyConfig(*path_, config_);
    if (!error) {
        return {};
    }
    // The built-in keys stand in for an unreadable file, but path_ stays set, so a later reload()
    // tries the file again.
    loadHotKeyConfig(IniProfile::parse(defaultHotKeyFileText()), config_);
    return unreadable(*path_, error);
}

void HotKeyInput::loadDefaults() {
    // Without a path, reload() returns to the defaults instead of reading a file.
    path_.reset();
    loadHotKeyConfig(IniProfile::parse(defaultHotKeyFileText()), config_);
}

std::string HotKeyInput::reload() {
    std::string refused;
    if (path_) {
        if (const std::error_code error = reloadHotKeyConfig(*path_, config_)) {
            refused = unreadable(*path_, error);
        }
    } else {
        loadDefaults();
    }
    // Runs even after a failed read. It matters because the new configuration may have changed
    // whether keys count only in the foreground.
    chooseSource();
    return refused;
}

std::function<void()> HotKeyInput::pollHook() {
    // The hook keeps `this`, so this object has to outlive whoever holds it.
    return [this] { poller_.pollHotKeys(); };
}

void HotKeyInput::startListening(TessivaneController& controller,
                                 std::function<void(int key)> showPress) {
    // Set before the controller is published: the poll thread calls showPress_ only after it has
    // seen a controller.
    showPress_ = std::move(showPress);
    controller_.store(&controller);
    if (!windows_) {
        windows_ = std::make_unique<QtKeySource>(*this);
    }
    chooseSource();
}

// The display's key thread is joined here, so it cannot be inside keyDown.
void HotKeyInput::stopListening() {
    // The thread has to end before the pointer is cleared. The window source is kept, only
    // silenced, so a later startListening() uses it again.
    global_.reset();
    controller_.store(nullptr);
    if (windows_) {
        windows_->setFeeding(false);
    }
}

bool HotKeyInput::programInFront() const {
    return windows_ != nullptr && windows_->isApplicationActive();
}

void HotKeyInput::keyDown(int virtualKey) {
    marks_.keyDown(virtualKey);
    // With hot-keys off, the mark just made is taken back, so that the press is not left over for
    // when they are turned on again.
    if (settings_.hotkeysEnabled.get() == 0) {
        marks_.forgetPress(virtualKey);
        return;
    }
    if (TessivaneController* controller = controller_.load()) {
        controller->notifyHotKeyEvent();
    }
}

void HotKeyInput::chooseSource() {
    // Nothing to choose before startListening(), so a reload() that early only changes the
    // configuration.
    if (!windows_) {
        return;
    }
    const bool wantWholeDisplay = !config_.onlyWhenForeground();
    if (wantWholeDisplay && !global_) {
        std::string why = "no global key events on the \"" +
                          QGuiApplication::platformName().toStdString() + "\" platform";
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            global_ = X11RawKeySource::start(*this, &why);
        }
        // Said once, however often the file is reloaded.
        if (!global_ && !saidFrontOnly_) {
            saidFrontOnly_ = true;
            debugTrace("hot-keys act only while the program is in front: " + why);
        }
    } else if (!wantWholeDisplay && global_) {
        global_.reset();
    }
    // The windows feed only when there is no display-wide source; with both on, a press in the
    // program's own window would be reported twice.
    windows_->setFeeding(global_ == nullptr);
}

}  // namespace tessivane
