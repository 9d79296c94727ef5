// The keyboard hot-keys as the window program runs them: hotkeys.ini, the
// keyboard marks, the sources that feed them, and the poller the controller's
// poll thread runs when a key goes down.
//
// Keys come from the program's own windows through Qt. Only when hotkeys.ini
// lets hot-keys act while another program is in front does the program listen
// to the whole X display; the two never feed the marks at once, since one
// press seen twice would fire twice.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "controller/app_settings.h"
#include "controller/tessivane_controller.h"
#include "hotkeys/hot_key_config.h"
#include "hotkeys/hot_key_poller.h"
#include "platform/keyboard_state.h"

namespace tessivane {

class QtKeySource;
class X11RawKeySource;

class HotKeyInput : public KeySink {
  public:
    explicit HotKeyInput(const AppSettings& settings);
    ~HotKeyInput() override;
    HotKeyInput(const HotKeyInput&) = delete;
    HotKeyInput& operator=(const HotKeyInput&) = delete;

    // hotkeys.ini in the settings folder: written with the default text when
    // it is missing, then loaded. A file that cannot be read gives the values
    // a new user's file has; the returned line says why (empty: it was read).
    std::string loadFile(const std::filesystem::path& settingsFolder);
    // No file (the demo): the values a new user's file has.
    void loadDefaults();
    // The menu's reload: the file again, or the defaults without one. A file
    // that cannot be read leaves the keys in force; the returned line says
    // why (empty: it was read).
    std::string reload();
    const std::optional<std::filesystem::path>& path() const { return path_; }
    const HotKeyConfig& config() const { return config_; }

    // What the controller's poll thread runs for a hot-key event.
    std::function<void()> pollHook();
    // Key events start waking the controller. Needs the QApplication.
    // `showPress` hears of each key a hot-key pressed, on the poll thread.
    void startListening(TessivaneController& controller, std::function<void(int key)> showPress);
    // No key event reaches the controller after this returns.
    void stopListening();

    // One of the program's windows is the active window. Any thread.
    bool programInFront() const;
    bool listensToWholeDisplay() const { return global_ != nullptr; }

    // KeySink, from the GUI thread or the display's key thread. A key that
    // goes down while hot-keys are switched off is not kept as a press, so
    // digits typed into a dialog do not fire once it closes.
    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override { marks_.keyUp(virtualKey); }
    void keyRepeated(int virtualKey) override { marks_.keyRepeated(virtualKey); }
    void releaseAll() override { marks_.releaseAll(); }

  private:
    HotKeyPollerDeps pollerDeps();
    void chooseSource();

    const AppSettings& settings_;
    std::optional<std::filesystem::path> path_;
    HotKeyConfig config_;
    KeyMarks marks_;
    HotKeyPoller poller_;
    std::atomic<TessivaneController*> controller_{nullptr};
    std::function<void(int key)> showPress_;  // set before controller_
    std::unique_ptr<QtKeySource> windows_;
    std::unique_ptr<X11RawKeySource> global_;
    bool saidFrontOnly_ = false;
};

}  // namespace tessivane
