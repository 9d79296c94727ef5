#include "app/remote_app.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdlib>

#include "app/devices/audio_callback.h"
#include "controller/serial_link.h"
#include "gui/gui_scale_file.h"
#include "platform/audio_driver_names.h"
#include "platform/debug_trace.h"
#include "platform/loaded_backends.h"
#include "platform/settings_folder.h"
#include "protocol/program_change.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "web/web_link.h"
#include "web/web_remote_settings.h"

namespace tessivane {

namespace {

// QDesktopServices starts the desktop's opener (xdg-open) as a program with
// the path as one argument, so quotes and spaces in the path reach it intact.
bool openWithDesktop(const std::filesystem::path& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

MidiClients openMidiClientsByEnvironment() {
    const char* name = std::getenv(kMidiClientVariable);
    if (name == nullptr || *name == '\0') {
        return openLoadedMidiClients(kRtMidiInputClientName, kRtMidiOutputClientName);
    }
    return openLoadedMidiClients(std::string(name) + "-in", std::string(name) + "-out");
}

// The link goes over MIDI, or the user has chosen a port: the MIDI thru
// passes what comes in on to the output whatever the link.
bool midiUsedAtStart(LinkMode mode, const AppSettings& settings) {
    const auto chosen = [](const LongText& name, const char* missing) {
        return name != kMidiPortOff && name != missing;
    };
    return mode == LinkMode::Sysex || chosen(settings.midiInDevice, missing_key::midiInDevice) ||
           chosen(settings.midiOutDevice, missing_key::midiOutDevice);
}

}  // namespace

RemoteApp::RemoteApp(std::ostream& diagnostics)
    : diagnostics_(diagnostics),
      midiReceiver_(settings_, messageBoxes_),
      midiSetup_(settings_, [this] { saveSettings(); }),
      midiLinkWatch_(midiSetup_, settings_,
                     {[this](const std::string& port) {
                          if (controller_) {
                              controller_->midiLinkAway(port);
                          }
                      },
                      [this] {
                          if (controller_) {
                              controller_->midiLinkBack();
                          }
                      }}),
      audioSetup_(settings_, makeLoadedAudioBackend),
      hotKeys_(settings_),
      fileOpener_(openWithDesktop) {}

RemoteApp::~RemoteApp() {
    shutDown();
}

bool RemoteApp::startWithUserSettings() {
    const auto appData = appDataFolder();
    if (!appData) {
        debugTrace(kNoAppDataFolderTrace);
        diagnostics_ << kNoConfigFolderMessage << std::endl;
        return false;
    }
    const std::filesystem::path folder = settingsFolderFor(*appData);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        settingsPath_ = folder / kSettingsFileName;
        loadSettingsFile();
    } else {
        // A failure leaves the program on its settings in memory.
        createSettingsFolder(folder);
        settingsPath_ = folder / kSettingsFileName;
    }
    saveSettings();
    if (const std::string refused = hotKeys_.loadFile(folder); !refused.empty()) {
        diagnostics_ << "tessivane-remote: " << refused << "; the default hot-keys are used"
                     << std::endl;
    }
    initializeDevicesAndController();
    openMainWindow();
    return true;
}

// The serial link opens as soon as the mode is known, before the remaining
// keys are read and before any window exists.
void RemoteApp::loadSettingsFile() {
    std::error_code error;
    if (!std::filesystem::exists(*settingsPath_, error)) {
        return;
    }
    const std::error_code unreadable =
        readSettingsFile(settings_, *settingsPath_, [this](const AppSettings& read) {
            linkMode_ = linkModeFromSetting(read.mode.view());
            if (linkMode_ == LinkMode::Serial) {
                openSerialLinkAtStart(read);
            }
        });
    // The file is then never written over: the user may still want what is in it.
    if (unreadable) {
        diagnostics_ << "tessivane-remote: cannot read " << settingsPath_->string() << " ("
                     << unreadable.message() << "); running on defaults, changes are not saved"
                     << std::endl;
    }
}

void RemoteApp::openSerialLinkAtStart(const AppSettings& settings) {
    const std::string failure = reopenSerialPort(serialPort_, serialLineSettings(settings));
    serialOpenFailure_ = failureCause(failure);
    if (!failure.empty()) {
        messageBoxes_.show(kAppCaption, failure);
    }
}

void RemoteApp::startDemo(double unitBytesPerSecond) {
    demoUnit_ = std::make_unique<sim::SimulatedUnit>();
    sim::PtyUnitServerOptions line;
    line.bytesPerSecond = unitBytesPerSecond;
    demoServer_ = std::make_unique<sim::PtyUnitServer>(*demoUnit_, line);
    settings_.mode = "SERIAL";
    settings_.serialPort = demoServer_->slaveName();
    linkMode_ = LinkMode::Serial;
    openSerialLinkAtStart(settings_);
    hotKeys_.loadDefaults();
    initializeDevicesAndController();
    openMainWindow();
}

void RemoteApp::toggleDemoUnitSilence() {
    if (!demoUnit_) {
        return;
    }
    sim::MisbehaviourSettings answer;
    if (demoUnit_->misbehaviour().mode != sim::Misbehaviour::Silent) {
        answer.mode = sim::Misbehaviour::Silent;
    }
    demoUnit_->setMisbehaviour(answer);
}

// The MIDI input handler is in place before the controller exists, and the
// ports open only once it does: the receiver drops what comes before it has a
// target. The program runs on without MIDI objects (the library said why).
// Neither MIDI nor audio opens at a start that does not use it: their
// libraries load when the link, the pass-through or the Preferences need them.
void RemoteApp::initializeDevicesAndController() {
    if (settings_.disableOutput == 0) {
        openAudio();
    }
    const bool midiNow = midiUsedAtStart(linkMode_, settings_);
    if (midiNow) {
        openMidi();
    }
    createWebRemote();
    logLink();
    PanelActions actions;
    actions.press = [this](int key) {
        if (controller_) {
            controller_->press(key);
        }
    };
    actions.requestScreen = [this] {
        if (controller_) {
            controller_->scheduleScreenRequest(0);
        }
    };
    actions.screenSwitched = [this] {
        if (controller_) {
            controller_->screenUpdateSwitched();
        }
    };
    // GuiScale.ini sits beside settings.ini; the demo keeps its scale in memory.
    if (settingsPath_) {
        panel_ = std::make_unique<Panel>(
            std::move(actions),
            std::make_unique<GuiScaleFile>(settingsPath_->parent_path() / kGuiScaleFileName));
    } else {
        panel_ = std::make_unique<Panel>(std::move(actions));
    }
    ControllerDeps deps(serialPort_, settings_, clock_, messageBoxes_);
    screenTee_ = std::make_unique<ScreenTee>(panel_->targets(), webRemote_.get(), webRemote_.get());
    deps.targets = screenTee_->targets();
    deps.linkMode = linkMode_;
    deps.sysexOut = &midiSetup_.outputWay();
    deps.midiOut = &midiSetup_.outputWay();
    deps.pollHotKeys = hotKeys_.pollHook();
    deps.deviceWatch = &deviceWatch_;
    deps.serialOpenFailure = serialOpenFailure_;
    deps.midiAnswerOverdue = [this] { mailbox_.post([this] { midiLinkWatch_.answerOverdue(); }); };
    deps.trafficLog = trafficLog_;
    controller_ = std::make_unique<TessivaneController>(std::move(deps));
    hotKeys_.startListening(*controller_, [this](int key) {
        mailbox_.post([this, key] {
            if (panel_) {
                panel_->flashKey(key);
            }
        });
    });
    midiReceiver_.setTarget(controller_.get());
    if (midiNow) {
        selectMidiPorts();
    }
    // The mirror shows the unit from the start, not a prompt to double-click;
    // a port that did not open has had its box already.
    if (linkMode_ != LinkMode::Serial || serialPort_.isOpen()) {
        controller_->scheduleScreenRequest(0);
    }
    audioSetup_.setProcessor(passThrough);
    if (settings_.disableOutput == 0) {
        audioSetup_.restartAudio();
    }
    applyWebRemote();
}

// Its presses and program changes go the controller's one way in, in the
// order the server's thread hands them over. It listens only once apply()
// has run, after the controller exists, and stops before the controller goes.
void RemoteApp::createWebRemote() {
    WebRemoteActions actions;
    actions.press = [this](int key) {
        if (controller_) {
            controller_->press(key);
        }
    };
    actions.programChange = [this](const std::string& number) {
        if (controller_) {
            controller_->run(programChangeSteps(number));
        }
    };
    webRemote_ = std::make_unique<WebRemote>(std::move(actions), trafficLog_);
}

void RemoteApp::applyWebRemote() {
    if (!webRemote_) {
        return;
    }
    std::string failure;
    std::string remedy =
        "Choose another port under Web remote in Eventide > Setup, or end the program that "
        "holds it.";
    try {
        // A secret is kept in the file from the moment it is served: after a
        // restart the link must still work, Cancel or not.
        const bool made = ensureWebToken(settings_);
        if (made || settings_.webRemoteToken != webRemoteTokenKept_) {
            saveSettings();
            webRemoteTokenKept_ = settings_.webRemoteToken.str();
        }
        failure = webRemote_->apply(webRemoteConfigOf(settings_));
    } catch (const std::system_error& error) {
        debugTrace(std::string("Web remote: no secret could be made: ") + error.what());
        failure = "the system gave no random bytes for the link's secret";
        remedy = "Try again in Eventide > Setup.";
        webRemote_->stop();
    }
    webRemoteFailure_ = failure;
    if (!failure.empty()) {
        // The window goes on: the box waits for nobody.
        messageBoxes_.showWithoutWaiting(
            kAppCaption, "The web remote is not running: " + failure + ".\n" + remedy);
    }
    if (webRemoteWindow_) {
        webRemoteWindow_->showStatus(webRemoteStatus());
    }
}

WebRemoteStatus RemoteApp::webRemoteStatus() const {
    WebRemoteStatus status;
    status.mode = webRemoteModeOf(settings_);
    status.failure = webRemoteFailure_;
    if (webRemote_ && status.mode != WebRemoteMode::Off) {
        if (const auto port = webRemote_->listeningPort()) {
            status.link =
                webRemoteLink(webLinkHost(status.mode), *port, settings_.webRemoteToken.str());
        }
    }
    return status;
}

void RemoteApp::openWebRemote() {
    if (!webRemoteWindow_) {
        webRemoteWindow_ = new WebRemoteDialog(window_.get());
        webRemoteWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    webRemoteWindow_->showStatus(webRemoteStatus());
    webRemoteWindow_->show();
    webRemoteWindow_->raise();
    webRemoteWindow_->activateWindow();
}

// Again after a start, or a Preferences, that found no MIDI system: one may
// have started since.
void RemoteApp::openMidi() {
    if (midiSetup_.hasMidiObjects()) {
        return;
    }
    if (!midiInput_) {
        midiInput_ = std::make_unique<MidiInputHandOver>(
            [this](const std::uint8_t* bytes, std::size_t size) {
                midiReceiver_.receive(bytes, size);
            });
    }
    midiSetup_.openMidiClients(openMidiClientsByEnvironment(),
                               [this](double, const std::uint8_t* bytes, std::size_t size) {
                                   midiInput_->push(bytes, size);
                               });
    midiSetup_.listMidiPorts();
}

void RemoteApp::selectMidiPorts() {
    midiSetup_.selectMidiInput();
    midiSetup_.selectMidiOutput();
    controller_->setMidiInputName(settings_.midiInDevice.str());
}

void RemoteApp::openAudio() {
    if (audioSetup_.backend() != nullptr) {
        return;
    }
    audioSetup_.createAudioApi();
    audioSetup_.listAudioDevices();
}

void RemoteApp::logLink() {
    const std::string link = describeLink(linkMode_, settings_.serialPort.view());
    if (trafficLog_ != nullptr) {
        trafficLog_->link(link);
    }
    if (webRemote_) {
        webRemote_->setLinkDescription(link);
    }
}

void RemoteApp::openMainWindow() {
    window_ = std::make_unique<MainWindow>(*panel_, settings_, settingsWriter_);
    window_->setClosedHandler([] { QCoreApplication::exit(0); });
    QObject::connect(window_->action(kCmdQuit), &QAction::triggered, window_.get(),
                     [this] { requestQuit(); });
    window_->setSetupHandler([this] { runPreferences(); });
    window_->setProgramChangeHandler([this] { openProgramChange(); });
    window_->setFollowSwitchedHandler([this] { controller_->followSwitched(); });
    window_->setHotkeyFileHandlers([this] { openHotkeyFile(); },
                                   [this] { return hotKeys_.reload(); });
    updateCheck_ = std::make_unique<UpdateCheckCommand>(*window_);
    window_->setCheckForUpdatesHandler([this] { updateCheck_->start(settings_.updateHost.str()); });
    window_->setWebRemoteHandler([this] { openWebRemote(); });
    window_->centreOnScreen();
    window_->show();
    window_->applyStartupCheckMarks();
}

PreferencesContext RemoteApp::preferencesContext() {
    // The dialog lists the devices present now.
    openAudio();
    if (midiSetup_.hasMidiObjects()) {
        midiSetup_.listMidiPorts();
    } else {
        openMidi();
        if (midiSetup_.hasMidiObjects()) {
            selectMidiPorts();
        }
    }
    PreferencesContext context(settings_, audioSetup_, midiSetup_, hotKeySuspension_);
    context.driverNames = audioDriverNames();
    context.serialPorts = listSerialPorts(serialFolders_);
    // The serial port's name is known only when the link opens.
    context.setLinkMode = [this](LinkMode mode) {
        linkMode_ = mode;
        controller_->setLinkMode(mode);
        if (mode != LinkMode::Serial) {
            logLink();
        }
    };
    // The serial worker owns the port: the open is handed to it, and a
    // failure comes back as a box while the dialog stays usable.
    context.openSerialLink = [this] {
        logLink();
        controller_->openSerialLink(serialLineSettings(settings_));
    };
    context.saveSettings = [this] { saveSettings(); };
    context.applyWebRemote = [this] { applyWebRemote(); };
    return context;
}

// The demo has no file to open.
void RemoteApp::openHotkeyFile() {
    const auto& path = hotKeys_.path();
    if (!path || fileOpener_(*path)) {
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kAppCaption),
                    QStringLiteral("No program could be started to open the hotkey "
                                   "configuration file:\n%1")
                        .arg(QString::fromStdString(path->string())),
                    QMessageBox::Ok, window_.get());
    box.exec();
}

void RemoteApp::runPreferences() {
    PreferencesDialog dialog(preferencesContext(), window_.get());
    if (dialog.exec() == QDialog::Accepted) {
        saveSettings();
    }
    controller_->setMidiInputName(settings_.midiInDevice.str());
}

void RemoteApp::openProgramChange() {
    if (programChangeWindow_ && programChangeWindow_->isVisible()) {
        programChangeWindow_->raise();
        programChangeWindow_->activateWindow();
        return;
    }
    if (!programChanges_) {
        programChanges_ = std::make_unique<ProgramChangeRunner>(
            [this](const std::string& number, std::function<void()> ended) {
                controller_->run(programChangeSteps(number),
                                 [this, ended] { mailbox_.post(ended); });
            },
            hotKeySuspension_);
    }
    programChangeWindow_ =
        new ProgramChangeDialog(hotKeySuspension_, *programChanges_, window_.get());
    programChangeWindow_->show();
}

int RemoteApp::run() {
    if (!quitRequested_) {
        QApplication::exec();
    }
    shutDown();
    return 0;
}

void RemoteApp::requestQuit() {
    quitRequested_ = true;
    if (window_ && window_->isVisible()) {
        window_->close();
    } else {
        // Also ends the loop of a message box shown before the window exists.
        QCoreApplication::exit(0);
    }
}

// No thread may wait on a box while the controller joins its threads or the
// MIDI input handler is removed, and the window lets go of the GUI before the
// controller destroys it. Once the handler is removed no MIDI call can reach
// the controller. Nothing is saved.
void RemoteApp::shutDown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    audioSetup_.stopAudioStream();
    hotKeys_.stopListening();
    messageBoxes_.shutdown();
    // A check still running is stopped, not waited for.
    updateCheck_.reset();
    // No browser's press reaches the controller from here on.
    if (webRemote_) {
        webRemote_->stop();
    }
    // A program change under way ends within a step.
    if (controller_) {
        controller_->beginShutdown();
    }
    window_.reset();
    programChanges_.reset();
    // No MIDI call reaches the hand-over once the ports are closed, and none
    // reaches the controller once its worker has stopped.
    midiSetup_.closePorts();
    if (midiInput_) {
        midiInput_->stop();
    }
    midiReceiver_.setTarget(nullptr);
    controller_.reset();
    screenTee_.reset();
    webRemote_.reset();
    panel_.reset();
    if (demoServer_) {
        demoServer_->stop();
    }
    demoServer_.reset();
    demoUnit_.reset();
}

}  // namespace tessivane
