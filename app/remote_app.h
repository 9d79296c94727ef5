// The program's life: start-up, the event loop and shutdown, in a fixed order.
// Everything here runs on the GUI thread, after the QApplication exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <QPointer>

#include "app/devices/audio_setup.h"
#include "app/devices/midi_link_watch.h"
#include "app/devices/midi_setup.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/program_change_dialog.h"
#include "app/dialogs/program_change_runner.h"
#include "app/dialogs/update_check_command.h"
#include "app/dialogs/web_remote_dialog.h"
#include "app/window/hot_key_input.h"
#include "app/window/main_window.h"
#include "controller/app_settings.h"
#include "controller/link_mode.h"
#include "controller/screen_tee.h"
#include "controller/sysex_receiver.h"
#include "controller/tessivane_controller.h"
#include "controller/traffic_log.h"
#include "gui/panel.h"
#include "hotkeys/hot_key_suspension.h"
#include "platform/inotify_device_watch.h"
#include "platform/midi_input_queue.h"
#include "platform/qt/gui_thread_mailbox.h"
#include "platform/qt/qt_message_box_service.h"
#include "platform/serial_port_lib.h"
#include "platform/serial_port_list.h"
#include "platform/wait_clock.h"
#include "settings/settings_writer.h"
#include "sim/line_pacer.h"
#include "web/web_remote.h"

namespace tessivane {

namespace sim {
class SimulatedUnit;
class PtyUnitServer;
}  // namespace sim

inline constexpr const char* kNoAppDataFolderTrace =
    "could not retrieve the user's application data directory!";
// Names the MIDI clients NAME-in and NAME-out instead of RtMidi's usual names,
// so that several remotes (tests side by side) can share one JACK server.
inline constexpr const char* kMidiClientVariable = "TESSIVANE_MIDI_CLIENT";
inline constexpr const char* kNoConfigFolderMessage =
    "tessivane-remote: no configuration folder: set HOME, or XDG_CONFIG_HOME to an absolute path";

class RemoteApp {
  public:
    // Start-up problems that the user should hear of, one line each, go to
    // `diagnostics`.
    explicit RemoteApp(std::ostream& diagnostics = std::cerr);
    ~RemoteApp();
    RemoteApp(const RemoteApp&) = delete;
    RemoteApp& operator=(const RemoteApp&) = delete;

    // Start-up on the user's settings folder and settings.ini. False when no
    // settings folder location exists (said on the diagnostics stream): the
    // program ends with exit code 1.
    bool startWithUserSettings();
    // Start-up on a simulated unit, with settings in memory only: no file of
    // the user's is read or written. The unit answers at its real line rate
    // unless a benchmark asks for another.
    void startDemo(double unitBytesPerSecond = sim::kUnitLineBytesPerSecond);
    // The demo's unit stops answering screen requests, or answers again: what
    // the mirror does when a real unit goes quiet, shown without one.
    void toggleDemoUnitSilence();

    // Runs the event loop until the window is closed (or SIGTERM / SIGINT),
    // then shuts down; returns the exit code.
    int run();
    // Ends the program the way closing its window does.
    void requestQuit();
    void shutDown();

    MainWindow* mainWindow() const { return window_.get(); }
    TessivaneController* controller() const { return controller_.get(); }
    Panel* panel() const { return panel_.get(); }
    QtMessageBoxService& messageBoxes() { return messageBoxes_; }
    const AppSettings& settings() const { return settings_; }
    const std::optional<std::filesystem::path>& settingsPath() const { return settingsPath_; }
    LinkMode linkMode() const { return linkMode_; }
    MidiSetup& midiSetup() { return midiSetup_; }
    MidiLinkWatch& midiLinkWatch() { return midiLinkWatch_; }
    AudioSetup& audioSetup() { return audioSetup_; }
    HotKeyInput& hotKeys() { return hotKeys_; }
    // File > Check for Updates, against the host in the settings; there while
    // the window is.
    UpdateCheckCommand* updateCheck() const { return updateCheck_.get(); }

    // File > Hotkey Setup > Open: hotkeys.ini in the desktop's program for
    // it, started without a shell. The opener is replaceable for tests.
    using FileOpener = std::function<bool(const std::filesystem::path&)>;
    void openHotkeyFile();
    void setFileOpener(FileOpener opener) { fileOpener_ = std::move(opener); }

    // Eventide > Setup: the Preferences dialog, modal; settings.ini is
    // written after OK.
    void runPreferences();
    // What the Preferences dialog works on; the dialog holds hot-keys off
    // through the shared suspension while it is open.
    PreferencesContext preferencesContext();
    // Eventide > Program Change: the modeless dialog, one at a time; a second
    // command brings it to the front.
    void openProgramChange();
    ProgramChangeDialog* programChangeWindow() const { return programChangeWindow_; }
    // The web remote, there from start-up until shutdown.
    WebRemote* webRemote() const { return webRemote_.get(); }
    // Serves as the settings say, making the link's secret first if it has
    // none; a failure to listen is one box, and the program goes on. At start
    // and after Preferences' OK or Apply.
    void applyWebRemote();
    // What File > Web Remote... shows.
    WebRemoteStatus webRemoteStatus() const;
    // File > Web Remote...: the modeless dialog, one at a time; a second
    // command brings it to the front.
    void openWebRemote();
    WebRemoteDialog* webRemoteWindow() const { return webRemoteWindow_; }
    // Held by the dialogs and the program-change sequence.
    HotKeySuspension& hotKeySuspension() { return hotKeySuspension_; }
    // Hears of the link and of every message on it; set before start-up, and
    // outlives this object.
    void setTrafficLog(TrafficLog* log) { trafficLog_ = log; }
    // Where the Port list looks for serial devices.
    void setSerialPortFolders(SerialPortFolders folders) { serialFolders_ = std::move(folders); }

  private:
    void loadSettingsFile();
    // The first open, before any window; a failure's box names the cause,
    // and the controller keeps it for the boxes of later sends.
    void openSerialLinkAtStart(const AppSettings& settings);
    void initializeDevicesAndController();
    void openMidi();
    // Opens the ports named in the settings; after the controller exists.
    void selectMidiPorts();
    void openAudio();
    void openMainWindow();
    void saveSettings() { settingsWriter_.save(); }
    void logLink();
    void createWebRemote();

    std::ostream& diagnostics_;
    AppSettings settings_;
    HotKeySuspension hotKeySuspension_{settings_.hotkeysEnabled};
    std::optional<std::filesystem::path> settingsPath_;
    SettingsWriter settingsWriter_{settings_, hotKeySuspension_, settingsPath_};
    LinkMode linkMode_ = LinkMode::None;
    QtMessageBoxService messageBoxes_;
    LibSerialPort serialPort_;
    std::string serialOpenFailure_;  // why the start's open failed; empty if it did not
    // The serial worker waits on it for a vanished device to come back.
    InotifyDeviceWatch deviceWatch_;
    // Outlives the hand-over, whose worker calls it until it stops.
    SysexReceiver midiReceiver_;
    // The MIDI input's callback only copies into it; its worker decodes. Made
    // when MIDI first opens.
    std::unique_ptr<MidiInputHandOver> midiInput_;
    MidiSetup midiSetup_;
    // Brings the worker threads' news (an overdue MIDI answer, a hot-key's
    // press, a program change's end) to the GUI thread.
    GuiThreadMailbox mailbox_;
    MidiLinkWatch midiLinkWatch_;
    AudioSetup audioSetup_;
    SerialPortFolders serialFolders_;
    // Its poller runs on the controller's poll thread: it outlives the controller.
    HotKeyInput hotKeys_;
    FileOpener fileOpener_;
    SteadyWaitClock clock_;
    std::unique_ptr<sim::SimulatedUnit> demoUnit_;
    std::unique_ptr<sim::PtyUnitServer> demoServer_;
    // The controller reports to the panel's targets: the panel outlives it.
    std::unique_ptr<Panel> panel_;
    // A front end beside the panel: its thread calls the controller, and the
    // controller's screen goes to both through the tee. Both outlive it.
    std::unique_ptr<WebRemote> webRemote_;
    std::unique_ptr<ScreenTee> screenTee_;
    std::string webRemoteFailure_;    // why it cannot listen; empty if it can
    std::string webRemoteTokenKept_;  // the secret last saved
    std::unique_ptr<TessivaneController> controller_;
    std::unique_ptr<MainWindow> window_;
    // Outlives the window and its dialog.
    std::unique_ptr<ProgramChangeRunner> programChanges_;
    QPointer<ProgramChangeDialog> programChangeWindow_;
    QPointer<WebRemoteDialog> webRemoteWindow_;
    std::unique_ptr<UpdateCheckCommand> updateCheck_;
    TrafficLog* trafficLog_ = nullptr;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

}  // namespace tessivane
