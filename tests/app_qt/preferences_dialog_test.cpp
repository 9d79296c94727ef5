// The Preferences dialog on fake audio and MIDI devices: list contents and
// initial selections, the list commands, OK / Apply / Cancel, the delay text,
// a typed port, the link applied on a serial line served by the simulated
// unit, through a serial worker as in the program, the controls' names and
// Tab order, and a layout that leaves nothing cut off at larger fonts and
// scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/dialogs/preferences_dialog.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "platform/serial_port_lib.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/fake_audio_backend.h"
#include "tests/support/fake_midi_ports.h"
#include "tests/support/fakes.h"
#include "web/web_remote_settings.h"
#include "web/web_token.h"

namespace tessivane::testing {
namespace {

AudioDeviceInfo audioDevice(const char* name, unsigned in, unsigned out,
                            std::vector<unsigned> rates) {
    AudioDeviceInfo info;
    info.name = name;
    info.probed = true;
    info.inputChannels = in;
    info.outputChannels = out;
    info.sampleRates = std::move(rates);
    return info;
}

// A user's pick: the selection changes and the dialog hears of it.
void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

class PreferencesDialogTest : public ::testing::Test {
  protected:
    PreferencesDialogTest() {
        audioSystem.devices = {audioDevice("Interface", 4, 4, {44100, 48000, 96000}),
                               audioDevice("Mono Mic", 1, 0, {48000}),
                               audioDevice("Speakers", 0, 2, {48000, 96000})};
        midiIn.names = {"Port A", "Port B"};
        midiOut.names = {"Synth Out"};
        settings.audioInDevice = "Interface";
        settings.audioOutDevice = "Speakers";
        settings.sampleRate = "96000";
        settings.midiInDevice = "Port A";
        settings.hotkeysEnabled = 1;
        audio.createAudioApi();
        audio.listAudioDevices();
        midi.openMidiClients(
            {std::make_unique<FakeMidiInput>(midiIn), std::make_unique<FakeMidiOutput>(midiOut)},
            {});
        midi.listMidiPorts();
    }

    std::unique_ptr<PreferencesDialog> makeDialog(bool show = true) {
        PreferencesContext context(settings, audio, midi, hotKeys);
        context.driverNames = {"ALSA", "JACK"};
        context.serialPorts = serialPorts;
        context.setLinkMode = [this](LinkMode mode) { linkModes.push_back(mode); };
        context.openSerialLink = [this] {
            ++serialOpens;
            if (controller) {
                controller->openSerialLink(serialLineSettings(settings));
            }
        };
        context.saveSettings = [this] { ++saves; };
        context.applyWebRemote = [this] { webApplied.push_back(webRemoteConfigOf(settings)); };
        auto dialog = std::make_unique<PreferencesDialog>(std::move(context));
        if (show) {
            dialog->show();
        }
        return dialog;
    }

    AppSettings settings;
    HotKeySuspension hotKeys{settings.hotkeysEnabled};
    FakeAudioSystem audioSystem;
    AudioSetup audio{settings, audioSystem.factory()};
    FakeMidiPorts midiIn;
    FakeMidiPorts midiOut;
    int saves = 0;
    MidiSetup midi{settings, [this] { ++saves; }};
    std::vector<std::string> serialPorts{"/dev/ttyS0", "/dev/ttyUSB0"};
    std::vector<LinkMode> linkModes;
    int serialOpens = 0;
    std::vector<WebRemoteConfig> webApplied;  // what each apply found in the settings
    // As in the program, an Apply hands the open to its serial worker.
    TessivaneController* controller = nullptr;
    EventLog log;
    RecordingMessageBox boxes{log};  // the worker's boxes come from its thread
};

TEST_F(PreferencesDialogTest, ListsStartWithTheStoredValuesOrNoSelection) {
    settings.baudRate = "300";
    settings.parity = "even";
    settings.stopBits = "1.5";
    settings.sysexDeviceId = "42";
    settings.serialPort = "/dev/serial/by-id/usb-Unplugged-if00";
    auto dialog = makeDialog();
    EXPECT_EQ(settings.hotkeysEnabled.get(), 0);

    using enum PreferencesControl;
    struct Expected {
        PreferencesControl id;
        int count;
        QString selected;  // empty: no selection
    };
    const Expected lists[] = {
        {Mode, 2, ""},  // "NONE"
        {BaudRate, 9, ""},
        {Parity, 5, "Even"},
        {StopBits, 3, "1.5"},
        {DataBits, 4, "8"},
        {FlowControl, 3, "None"},
        {SysexDeviceId, 99, "42"},
        {Port, 3, "/dev/serial/by-id/usb-Unplugged-if00"},
        {DriverType, 2, "ALSA"},
        {AudioInputDevice, 2, "Interface"},
        {AudioOutputDevice, 2, "Speakers"},
        {Input1, 3, "1"},
        {Input2, 4, "2"},
        {Output1, 1, "1"},
        {Output2, 2, "2"},
        {SamplingRate, 2, "96000"},  // the rates both devices have
        {IoVectorSize, 9, "512"},
        {SignalVectorSize, 7, "32"},
        {MidiInputDevice, 3, "Port A"},
        {MidiOutputDevice, 2, "off"},
        {MidiInputChannel, 17, "all"},
    };
    for (const Expected& e : lists) {
        const QComboBox* list = dialog->list(e.id);
        ASSERT_NE(list, nullptr) << objectNameOf(e.id);
        EXPECT_EQ(list->count(), e.count) << objectNameOf(e.id);
        EXPECT_EQ(list->currentIndex() < 0 ? QString() : list->currentText(), e.selected)
            << objectNameOf(e.id);
    }
    EXPECT_FALSE(dialog->button(AsioConfig)->isEnabled());
    EXPECT_TRUE(dialog->checkBox(DisableOutput)->isChecked());
    EXPECT_EQ(dialog->delayField()->text(), "100");

    // Untouched lists change nothing.
    dialog->button(PreferencesControl::Ok)->click();
    EXPECT_EQ(settings.baudRate, "300");
    EXPECT_EQ(settings.hotkeysEnabled.get(), 1);
    EXPECT_TRUE(linkModes.empty());
}

// Whole numbers up to ten seconds, negative ones included; anything else is
// refused with a box that says what the field takes.
TEST_F(PreferencesDialogTest, DelayTextIsStoredOnlyWhenAWholeNumberUpToTenSeconds) {
    struct Case {
        QString text;
        std::int32_t stored;  // what the delay holds afterwards
        bool refused;
    };
    const Case cases[] = {
        {"+25", 25, false},      {"007", 7, false},       {"-0", 0, false},
        {"10000", 10000, false}, {"-5", -5, false},       {"12.5", 0, true},
        {"", 0, true},           {" 100", 0, true},       {"10001", 0, true},
        {"2147483647", 0, true}, {"2147483648", 0, true},
    };
    // Not shown: the box's own event loop would paint the whole dialog, and
    // Qt's image conversions on its thread pool look like races to the
    // thread checker. Still open means: not finished.
    auto dialog = makeDialog(false);
    int finished = 0;
    QObject::connect(dialog.get(), &QDialog::finished, [&] { ++finished; });
    std::vector<QMessageBox*> shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        EXPECT_EQ(box.text(), "Invalid Screen Request Delay!");
        EXPECT_EQ(box.informativeText(), "Enter a whole number of milliseconds up to 10000.");
        EXPECT_EQ(box.windowTitle(), "Brindlewick's Tessivane Remote");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        shown.push_back(&box);
        MessageBoxWatcher::pressOk(box);
    });
    for (const Case& c : cases) {
        settings.screenRequestDelay = 0;
        shown.clear();
        dialog->delayField()->setText(c.text);
        dialog->button(PreferencesControl::Apply)->click();
        EXPECT_EQ(settings.screenRequestDelay.get(), c.stored) << c.text.toStdString();
        EXPECT_EQ(shown.size(), c.refused ? 1u : 0u) << c.text.toStdString();
        EXPECT_EQ(finished, 0);
    }
}

TEST_F(PreferencesDialogTest, SerialApplyOpensThePortAndKeepsTheDialogOpen) {
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit);
    LibSerialPort port;
    SteadyWaitClock clock;
    ControllerDeps deps(port, settings, clock, boxes);
    deps.linkMode = LinkMode::Serial;
    TessivaneController worker(std::move(deps));
    controller = &worker;
    serialPorts = {server.slavePath()};
    settings.mode = "SYSEX";
    auto dialog = makeDialog();

    // With SYSEX the Port list is not read.
    choose(dialog->list(PreferencesControl::Port), QString::fromStdString(server.slavePath()));
    dialog->button(PreferencesControl::Apply)->click();
    EXPECT_EQ(settings.serialPort, "COM3");
    EXPECT_EQ(linkModes, std::vector<LinkMode>{LinkMode::Sysex});
    EXPECT_EQ(serialOpens, 0);
    EXPECT_FALSE(port.isOpen());

    choose(dialog->list(PreferencesControl::Mode), "SERIAL");
    choose(dialog->list(PreferencesControl::BaudRate), "57600");
    EXPECT_EQ(settings.baudRate, "57600");
    dialog->button(PreferencesControl::Apply)->click();
    EXPECT_EQ(settings.serialPort, server.slavePath());
    EXPECT_EQ(linkModes.back(), LinkMode::Serial);
    EXPECT_EQ(serialOpens, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settings.hotkeysEnabled.get(), 0) << "held while the dialog is open";
    // The worker opens the port a moment after the click.
    EXPECT_TRUE(processEventsUntil([&] { return port.isOpen(); }));
    EXPECT_TRUE(boxes.texts().empty());
}

// A typed port is taken when it could be a serial line: a character device
// wherever it is, or a path under /dev whose adapter is not plugged in now.
// Anything else is refused with one line, and the port in use stays.
TEST_F(PreferencesDialogTest, TypedPortIsTakenOnlyWhenItCouldBeASerialLine) {
    ScratchFolder scratch;
    const std::string link = (scratch.path() / "my-unit").string();
    std::filesystem::create_symlink("/dev/null", link);
    const std::string file = (scratch.path() / "notes.txt").string();
    std::ofstream(file) << "not a device\n";
    const std::string byId = "/dev/serial/by-id/usb-Brindlewick_Not_Plugged_In-if00-port0";
    struct Case {
        std::string typed;
        std::string port;  // afterwards
        bool refused;
    };
    const Case cases[] = {
        {link, link, false},
        {byId, byId, false},
        {"ttyUSB7", "ttyUSB7", false},  // a name is relative to /dev
        {"", "/dev/ttyS0", false},      // nothing chosen
        {file, "/dev/ttyS0", true},
        {scratch.path().string(), "/dev/ttyS0", true},
        {"/dev", "/dev/ttyS0", true},
        {"/nowhere/ttyUSB0", "/dev/ttyS0", true},
        {"/dev/../nowhere/ttyUSB0", "/dev/ttyS0", true},
    };
    settings.mode = "SERIAL";
    settings.serialPort = "/dev/ttyS0";
    auto dialog = makeDialog(false);  // not shown: see the delay's test
    QComboBox* port = dialog->list(PreferencesControl::Port);
    ASSERT_TRUE(port->isEditable());
    QStringList shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        shown << box.text();
        MessageBoxWatcher::pressOk(box);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        settings.serialPort = "/dev/ttyS0";
        shown.clear();
        port->setEditText(QString::fromStdString(c.typed));
        const int opensBefore = serialOpens;
        dialog->button(PreferencesControl::Apply)->click();
        EXPECT_EQ(settings.serialPort, c.port);
        EXPECT_EQ(serialOpens, opensBefore + 1);
        if (c.refused) {
            EXPECT_EQ(shown, QStringList{
                                 QString::fromStdString("\"" + c.typed +
                                                        "\" is not a serial device; the port stays "
                                                        "/dev/ttyS0.")});
            EXPECT_EQ(port->currentText(), "/dev/ttyS0") << "the dialog shows the port kept";
        } else {
            EXPECT_EQ(shown, QStringList{});
        }
    }
}

// By-id names are longer than the list is wide and differ only at their end:
// each is whole in its tooltip and in the open list.
TEST_F(PreferencesDialogTest, PortListShowsEveryNameWhole) {
    serialPorts = {"/dev/ttyS0", "/dev/serial/by-id/usb-Brindlewick_H8000_Cable_0001-if00-port0"};
    settings.serialPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    auto dialog = makeDialog();
    QComboBox* port = dialog->list(PreferencesControl::Port);
    ASSERT_EQ(port->count(), 3);
    int widest = 0;
    for (int index = 0; index < port->count(); ++index) {
        EXPECT_EQ(port->itemData(index, Qt::ToolTipRole).toString(), port->itemText(index));
        widest =
            std::max(widest, port->view()->fontMetrics().horizontalAdvance(port->itemText(index)));
    }
    EXPECT_LT(port->width(), widest) << "the list is narrow: nothing to show";
    port->showPopup();
    ASSERT_TRUE(processEventsUntil([&] { return port->view()->isVisible(); }));
    EXPECT_GE(port->view()->viewport()->width(), widest);
    port->hidePopup();
}

TEST_F(PreferencesDialogTest, CancelAfterAMidiPortChangeRestoresTheStoredNames) {
    auto dialog = makeDialog();
    choose(dialog->list(PreferencesControl::MidiInputDevice), "Port B");
    choose(dialog->list(PreferencesControl::MidiOutputDevice), "Synth Out");
    EXPECT_EQ(settings.midiInDevice, "Port B");
    EXPECT_EQ(midiIn.opened, std::vector<int>{1});
    choose(dialog->list(PreferencesControl::Mode), "SERIAL");  // goes back with the rest

    dialog->button(PreferencesControl::Cancel)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.midiInDevice, "Port A");
    EXPECT_EQ(settings.midiOutDevice, "off");
    EXPECT_EQ(settings.hotkeysEnabled.get(), 1);
    EXPECT_EQ(settings.mode, "NONE");
    // The open ports follow the restored names again.
    EXPECT_EQ(midiIn.opened.back(), 0);
    EXPECT_TRUE(linkModes.empty());
}

TEST_F(PreferencesDialogTest, ABufferSmallerThanTheBlockTakesTheSmallestBlock) {
    struct Case {
        QString io;
        QString signal;  // chosen first
        std::string storedSignal;
        bool signalSelected;
    };
    const Case cases[] = {
        {"32", "64", "16", false},
        {"128", "64", "64", true},
        {"64", "64", "64", true},
    };
    for (const Case& c : cases) {
        auto dialog = makeDialog();
        choose(dialog->list(PreferencesControl::SignalVectorSize), c.signal);
        choose(dialog->list(PreferencesControl::IoVectorSize), c.io);
        EXPECT_EQ(settings.ioVectorSize, c.io.toStdString());
        EXPECT_EQ(settings.signalVectorSize, c.storedSignal) << c.io.toStdString();
        EXPECT_EQ(dialog->list(PreferencesControl::SignalVectorSize)->currentIndex() >= 0,
                  c.signalSelected);
        dialog->button(PreferencesControl::Cancel)->click();
    }
}

TEST_F(PreferencesDialogTest, ChangingTheDriverRebuildsTheListsWithoutDuplicates) {
    auto dialog = makeDialog();
    const int apisBefore = audioSystem.apisCreated;
    choose(dialog->list(PreferencesControl::DriverType), "JACK");
    choose(dialog->list(PreferencesControl::DriverType), "ALSA");
    EXPECT_EQ(audioSystem.apisCreated, apisBefore + 2);
    EXPECT_EQ(settings.audioDriver, 0);
    EXPECT_EQ(items(dialog->list(PreferencesControl::IoVectorSize)).size(), 9);
    EXPECT_EQ(items(dialog->list(PreferencesControl::SignalVectorSize)).size(), 7);
    EXPECT_EQ(items(dialog->list(PreferencesControl::AudioInputDevice)),
              (QStringList{"Interface", "Mono Mic"}));
    EXPECT_EQ(items(dialog->list(PreferencesControl::AudioOutputDevice)),
              (QStringList{"Interface", "Speakers"}));
    // The first device of each direction is taken.
    EXPECT_EQ(settings.audioOutDevice, "Interface");
}

TEST_F(PreferencesDialogTest, DeviceAndChannelChoicesKeepChannelPairsTogether) {
    auto dialog = makeDialog();
    choose(dialog->list(PreferencesControl::Input1), "3");
    EXPECT_EQ(settings.audioIn1, 3);
    EXPECT_EQ(settings.audioIn2, 4);
    EXPECT_EQ(dialog->list(PreferencesControl::Input2)->currentText(), "4");
    choose(dialog->list(PreferencesControl::Input2), "1");  // the second follows the first
    EXPECT_EQ(dialog->list(PreferencesControl::Input2)->currentText(), "4");

    choose(dialog->list(PreferencesControl::AudioInputDevice), "Mono Mic");
    EXPECT_EQ(settings.audioInDevice, "Mono Mic");
    EXPECT_EQ(settings.audioIn1, 1);
    EXPECT_EQ(items(dialog->list(PreferencesControl::Input1)), QStringList{});
    EXPECT_EQ(items(dialog->list(PreferencesControl::Input2)), QStringList{"1"});
    EXPECT_EQ(items(dialog->list(PreferencesControl::SamplingRate)), QStringList{"48000"});
}

TEST_F(PreferencesDialogTest, OkStartsTheStreamWhenTheAudioSettingsChanged) {
    settings.sampleRate = "48000";
    auto dialog = makeDialog();
    dialog->checkBox(PreferencesControl::DisableOutput)->click();
    dialog->checkBox(PreferencesControl::MonoInput)->click();
    EXPECT_EQ(settings.disableOutput, 0);
    EXPECT_EQ(settings.monoInput, 1);
    dialog->button(PreferencesControl::Ok)->click();
    EXPECT_TRUE(audioSystem.streamOpen);
    EXPECT_EQ(audio.runningAudioSettings(), settings);
}

// Scripts and tests outside this file find the controls by these names, and
// Tab has always visited them in this order.
TEST_F(PreferencesDialogTest, ControlsKeepTheirNamesAndTabOrder) {
    using enum PreferencesControl;
    const std::pair<PreferencesControl, const char*> named[] = {
        {Mode, "pref40028"},
        {Port, "pref40029"},
        {StopBits, "pref40030"},
        {DataBits, "pref40032"},
        {BaudRate, "pref40031"},
        {Parity, "pref40033"},
        {FlowControl, "pref40034"},
        {SysexDeviceId, "pref40035"},
        {MidiInputDevice, "pref40018"},
        {MidiOutputDevice, "pref40019"},
        {MidiInputChannel, "pref40020"},
        {MidiOutputChannel, "pref40021"},
        {DriverType, "pref40008"},
        {AudioInputDevice, "pref40009"},
        {AudioOutputDevice, "pref40010"},
        {IoVectorSize, "pref40011"},
        {SignalVectorSize, "pref40012"},
        {SamplingRate, "pref40013"},
        {Input1, "pref40014"},
        {Input2, "pref40015"},
        {Output1, "pref40017"},
        {Output2, "pref40016"},
        {MonoInput, "pref40023"},
        {DisableOutput, "pref40025"},
        {AsioConfig, "pref40022"},
        {Apply, "pref40024"},
        {Ok, "pref1"},
        {Cancel, "pref2"},
        {ScreenRequestDelay, "pref40052"},
        {WebRemoteOff, "pref40053"},
        {WebRemoteThisComputer, "pref40054"},
        {WebRemoteLocalNetwork, "pref40055"},
        {WebRemotePort, "pref40056"},
        {WebRemoteNewLink, "pref40057"},
    };
    auto dialog = makeDialog();
    QStringList expectedOrder;
    for (const auto& [control, name] : named) {
        const auto* found = dialog->findChild<QWidget*>(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(objectNameOf(control), name);
        EXPECT_TRUE(found->focusPolicy() & Qt::TabFocus) << name;
        expectedOrder << name;
    }
    EXPECT_EQ(dialog->list(DriverType), dialog->findChild<QComboBox*>("pref40008"));
    EXPECT_EQ(dialog->button(Ok), dialog->findChild<QPushButton*>("pref1"));
    EXPECT_EQ(dialog->delayField(), dialog->findChild<QLineEdit*>("pref40052"));
    EXPECT_EQ(dialog->webRemotePortField(), dialog->findChild<QSpinBox*>("pref40056"));
    EXPECT_EQ(dialog->radioButton(WebRemoteLocalNetwork),
              dialog->findChild<QRadioButton*>("pref40055"));
    EXPECT_EQ(dialog->webRemoteWarning(), dialog->findChild<QLabel*>("pref40058"));

    QStringList tabOrder;
    for (QWidget* next = dialog->nextInFocusChain(); next != dialog.get();
         next = next->nextInFocusChain()) {
        if (expectedOrder.contains(next->objectName())) {
            tabOrder << next->objectName();
        }
    }
    EXPECT_EQ(tabOrder, expectedOrder);
}

// Controls inside a list (the Port list's text field) or a spin box (the web
// remote's port) belong to it and are judged with it.
bool insideAList(const QWidget* widget, const QWidget* dialog) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != dialog;
         up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

// A caption's text, a group's title, else the objectName.
QString nameOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    return widget->objectName();
}

// What is cut off in a laid-out dialog: a visible widget reaching past the
// dialog's edge, or smaller than the least size it needs to show itself
// whole (a caption narrower than its text, a list without room for its arrow).
QStringList cutOffWidgets(const QWidget& dialog) {
    QStringList cutOff;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisible() || insideAList(widget, &dialog)) {
            continue;
        }
        const QRect at(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        const QSize least = widget->minimumSizeHint();
        const QString what =
            QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), nameOf(widget));
        if (!dialog.rect().contains(at)) {
            cutOff << QStringLiteral("%1 reaches past the dialog").arg(what);
        }
        if (widget->width() < least.width() || widget->height() < least.height()) {
            cutOff << QStringLiteral("%1 is %2x%3, needs %4x%5")
                          .arg(what)
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(least.width())
                          .arg(least.height());
        }
    }
    return cutOff;
}

std::string sizeText(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The application font for the scope of a test.
class ScopedAppFont {
  public:
    explicit ScopedAppFont(const QFont& font) { QApplication::setFont(font); }
    ~ScopedAppFont() { QApplication::setFont(saved_); }
    ScopedAppFont(const ScopedAppFont&) = delete;
    ScopedAppFont& operator=(const ScopedAppFont&) = delete;

  private:
    QFont saved_ = QApplication::font();
};

// Run on its own at another scale too (below), so the font sizes are tried at
// each scale.
TEST_F(PreferencesDialogTest, NothingIsCutOffAtAnyFontSize) {
    const QFont usual = QApplication::font();
    ASSERT_GT(usual.pointSize(), 0);
    QSize smaller;
    for (int larger : {0, 1, 3}) {
        SCOPED_TRACE(::testing::Message() << "font " << larger << " points larger");
        QFont font = usual;
        font.setPointSize(usual.pointSize() + larger);
        const ScopedAppFont appFont(font);
        auto dialog = makeDialog();
        EXPECT_EQ(dialog->font().pointSize(), usual.pointSize() + larger);
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            EXPECT_EQ(dialog->devicePixelRatio(),
                      qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        }
        EXPECT_GE(dialog->findChildren<QLabel*>().size(), 20);
        const QStringList cutOff = cutOffWidgets(*dialog);
        EXPECT_TRUE(cutOff.isEmpty()) << cutOff.join('\n').toStdString();
        EXPECT_EQ(sizeText(dialog->size()), sizeText(dialog->sizeHint()))
            << "the dialog is as large as its layout asks";
        if (smaller.isValid()) {
            EXPECT_GT(dialog->width(), smaller.width()) << "the dialog grows with its font";
            EXPECT_GT(dialog->height(), smaller.height()) << "the dialog grows with its font";
        }
        smaller = dialog->size();
    }
}

// Qt reads the scale factor once, as the program starts: the test above runs
// again in a program of its own for each scale.
TEST(PreferencesDialogScaleTest, NothingIsCutOffAtLargerScales) {
    for (const char* scale : {"1.5", "2"}) {
        SCOPED_TRACE(::testing::Message() << "QT_SCALE_FACTOR=" << scale);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", scale);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PreferencesDialogTest.NothingIsCutOffAtAnyFontSize"});
        ASSERT_TRUE(child.waitForFinished(60'000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

// The web remote's group shows the stored choice; the warning is up only
// while "Local network" is chosen, and keeps its room while hidden, so the
// dialog does not change size under the pointer.
TEST_F(PreferencesDialogTest, WebRemoteChoiceStartsAsStoredAndWarnsOnlyForTheNetwork) {
    using enum PreferencesControl;
    struct Case {
        const char* stored;
        PreferencesControl checked;
    };
    const Case cases[] = {
        {"off", WebRemoteOff},
        {"local", WebRemoteThisComputer},
        {"network", WebRemoteLocalNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.webRemoteMode = c.stored;
        settings.webRemotePort = 9100;
        auto dialog = makeDialog();
        for (PreferencesControl id : {WebRemoteOff, WebRemoteThisComputer, WebRemoteLocalNetwork}) {
            EXPECT_EQ(dialog->radioButton(id)->isChecked(), id == c.checked) << objectNameOf(id);
        }
        EXPECT_EQ(dialog->radioButton(WebRemoteOff)->text(), "Off");
        EXPECT_EQ(dialog->radioButton(WebRemoteThisComputer)->text(), "This computer only");
        EXPECT_EQ(dialog->radioButton(WebRemoteLocalNetwork)->text(), "Local network");
        EXPECT_EQ(dialog->webRemotePortField()->value(), 9100);
        EXPECT_EQ(dialog->webRemotePortField()->minimum(), 1);
        EXPECT_EQ(dialog->webRemotePortField()->maximum(), 65535);
        QLabel* warning = dialog->webRemoteWarning();
        EXPECT_EQ(warning->text(),
                  "Anyone on the network who has the link can press keys on the unit.");
        EXPECT_EQ(warning->isVisible(), c.checked == WebRemoteLocalNetwork);

        const QSize size = dialog->size();
        for (PreferencesControl id :
             {WebRemoteLocalNetwork, WebRemoteOff, WebRemoteLocalNetwork, WebRemoteThisComputer}) {
            dialog->radioButton(id)->click();
            EXPECT_EQ(warning->isVisible(), id == WebRemoteLocalNetwork) << objectNameOf(id);
            EXPECT_EQ(sizeText(dialog->size()), sizeText(size));
        }
        EXPECT_EQ(settings.webRemoteMode, c.stored) << "a click alone stores nothing";
        dialog->button(Cancel)->click();
    }
}

// OK and Apply store the choice, the port and a new secret, and put them into
// effect at once; Cancel leaves the web remote and its link as they were,
// what an Apply gave it included.
TEST_F(PreferencesDialogTest, WebRemoteIsStoredAndAppliedByOkAndApplyButNotByCancel) {
    using enum PreferencesControl;
    const std::string oldToken = "0123456789abcdef0123456789abcdef";
    settings.webRemoteMode = "local";
    settings.webRemoteToken = oldToken;
    {
        auto dialog = makeDialog();
        dialog->radioButton(WebRemoteLocalNetwork)->click();
        dialog->webRemotePortField()->setValue(9200);
        dialog->button(WebRemoteNewLink)->click();
        dialog->button(Cancel)->click();
        EXPECT_EQ(settings.webRemoteMode, "local");
        EXPECT_EQ(settings.webRemotePort, 8765);
        EXPECT_EQ(settings.webRemoteToken, oldToken) << "the old link still works";
        EXPECT_TRUE(webApplied.empty());
    }
    {
        auto dialog = makeDialog();
        dialog->radioButton(WebRemoteLocalNetwork)->click();
        dialog->webRemotePortField()->setValue(9200);
        dialog->button(WebRemoteNewLink)->click();
        EXPECT_EQ(settings.webRemoteToken, oldToken) << "until applied";
        dialog->button(Apply)->click();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(webApplied.size(), 1u);
        EXPECT_EQ(webApplied[0].mode, WebRemoteMode::LocalNetwork);
        EXPECT_EQ(webApplied[0].port, 9200);
        EXPECT_TRUE(isWebToken(webApplied[0].token)) << webApplied[0].token;
        EXPECT_NE(webApplied[0].token, oldToken);
        EXPECT_EQ(settings.webRemoteMode, "network");

        // Cancel after Apply, with an audio change that puts the rest back:
        // the web remote keeps what the Apply put into effect.
        dialog->checkBox(DisableOutput)->click();
        dialog->radioButton(WebRemoteOff)->click();
        dialog->button(Cancel)->click();
        EXPECT_EQ(webApplied.size(), 1u);
        EXPECT_EQ(webRemoteConfigOf(settings), webApplied[0]);
    }
    {
        const std::string applied = settings.webRemoteToken.str();
        auto dialog = makeDialog();
        dialog->radioButton(WebRemoteThisComputer)->click();
        dialog->button(WebRemoteNewLink)->click();
        dialog->button(WebRemoteNewLink)->click();
        dialog->button(Ok)->click();
        ASSERT_EQ(webApplied.size(), 2u);
        EXPECT_EQ(webApplied[1].mode, WebRemoteMode::ThisComputer);
        EXPECT_EQ(webApplied[1].port, 9200);
        EXPECT_TRUE(isWebToken(webApplied[1].token));
        EXPECT_NE(webApplied[1].token, applied);
        EXPECT_EQ(webRemoteConfigOf(settings), webApplied[1]);
    }
}

}  // namespace
}  // namespace tessivane::testing
