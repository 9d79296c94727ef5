// The Preferences dialog on fake audio and MIDI devices: list contents and
// initial selections, the list commands, OK / Apply / Cancel, the delay text,
// a typed port, and the link applied on a serial line served by the simulated
// unit, through a serial worker as in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/preferences_dialog.h"
#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "platform/serial_port_lib.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/fake_audio_backend.h"
#include "tests/support/fake_midi_ports.h"
#include "tests/support/fakes.h"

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

    struct Expected {
        int id;
        int count;
        QString selected;  // empty: no selection
    };
    const Expected lists[] = {
        {kPrefMode, 2, ""},  // "NONE"
        {kPrefBaudRate, 9, ""},
        {kPrefParity, 5, "Even"},
        {kPrefStopBits, 3, "1.5"},
        {kPrefDataBits, 4, "8"},
        {kPrefFlowControl, 3, "None"},
        {kPrefSysexDeviceId, 99, "42"},
        {kPrefPort, 3, "/dev/serial/by-id/usb-Unplugged-if00"},
        {kPrefDriverType, 2, "ALSA"},
        {kPrefAudioInputDevice, 2, "Interface"},
        {kPrefAudioOutputDevice, 2, "Speakers"},
        {kPrefInput1, 3, "1"},
        {kPrefInput2, 4, "2"},
        {kPrefOutput1, 1, "1"},
        {kPrefOutput2, 2, "2"},
        {kPrefSamplingRate, 2, "96000"},  // the rates both devices have
        {kPrefIoVectorSize, 9, "512"},
        {kPrefSignalVectorSize, 7, "32"},
        {kPrefMidiInputDevice, 3, "Port A"},
        {kPrefMidiOutputDevice, 2, "off"},
        {kPrefMidiInputChannel, 17, "all"},
    };
    for (const Expected& e : lists) {
        const QComboBox* list = dialog->list(e.id);
        ASSERT_NE(list, nullptr) << e.id;
        EXPECT_EQ(list->count(), e.count) << e.id;
        EXPECT_EQ(list->currentIndex() < 0 ? QString() : list->currentText(), e.selected) << e.id;
    }
    EXPECT_FALSE(dialog->button(kPrefAsioConfig)->isEnabled());
    EXPECT_TRUE(dialog->checkBox(kPrefDisableOutput)->isChecked());
    EXPECT_EQ(dialog->delayField()->text(), "100");

    // Untouched lists change nothing.
    dialog->button(kPrefOk)->click();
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
        dialog->button(kPrefApply)->click();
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
    choose(dialog->list(kPrefPort), QString::fromStdString(server.slavePath()));
    dialog->button(kPrefApply)->click();
    EXPECT_EQ(settings.serialPort, "COM3");
    EXPECT_EQ(linkModes, std::vector<LinkMode>{LinkMode::Sysex});
    EXPECT_EQ(serialOpens, 0);
    EXPECT_FALSE(port.isOpen());

    choose(dialog->list(kPrefMode), "SERIAL");
    choose(dialog->list(kPrefBaudRate), "57600");
    EXPECT_EQ(settings.baudRate, "57600");
    dialog->button(kPrefApply)->click();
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
    QComboBox* port = dialog->list(kPrefPort);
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
        dialog->button(kPrefApply)->click();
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
    QComboBox* port = dialog->list(kPrefPort);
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
    choose(dialog->list(kPrefMidiInputDevice), "Port B");
    choose(dialog->list(kPrefMidiOutputDevice), "Synth Out");
    EXPECT_EQ(settings.midiInDevice, "Port B");
    EXPECT_EQ(midiIn.opened, std::vector<int>{1});
    choose(dialog->list(kPrefMode), "SERIAL");  // goes back with the rest

    dialog->button(kPrefCancel)->click();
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
        choose(dialog->list(kPrefSignalVectorSize), c.signal);
        choose(dialog->list(kPrefIoVectorSize), c.io);
        EXPECT_EQ(settings.ioVectorSize, c.io.toStdString());
        EXPECT_EQ(settings.signalVectorSize, c.storedSignal) << c.io.toStdString();
        EXPECT_EQ(dialog->list(kPrefSignalVectorSize)->currentIndex() >= 0, c.signalSelected);
        dialog->button(kPrefCancel)->click();
    }
}

TEST_F(PreferencesDialogTest, ChangingTheDriverRebuildsTheListsWithoutDuplicates) {
    auto dialog = makeDialog();
    const int apisBefore = audioSystem.apisCreated;
    choose(dialog->list(kPrefDriverType), "JACK");
    choose(dialog->list(kPrefDriverType), "ALSA");
    EXPECT_EQ(audioSystem.apisCreated, apisBefore + 2);
    EXPECT_EQ(settings.audioDriver, 0);
    EXPECT_EQ(items(dialog->list(kPrefIoVectorSize)).size(), 9);
    EXPECT_EQ(items(dialog->list(kPrefSignalVectorSize)).size(), 7);
    EXPECT_EQ(items(dialog->list(kPrefAudioInputDevice)), (QStringList{"Interface", "Mono Mic"}));
    EXPECT_EQ(items(dialog->list(kPrefAudioOutputDevice)), (QStringList{"Interface", "Speakers"}));
    // The first device of each direction is taken.
    EXPECT_EQ(settings.audioOutDevice, "Interface");
}

TEST_F(PreferencesDialogTest, DeviceAndChannelChoicesKeepChannelPairsTogether) {
    auto dialog = makeDialog();
    choose(dialog->list(kPrefInput1), "3");
    EXPECT_EQ(settings.audioIn1, 3);
    EXPECT_EQ(settings.audioIn2, 4);
    EXPECT_EQ(dialog->list(kPrefInput2)->currentText(), "4");
    choose(dialog->list(kPrefInput2), "1");  // the second follows the first
    EXPECT_EQ(dialog->list(kPrefInput2)->currentText(), "4");

    choose(dialog->list(kPrefAudioInputDevice), "Mono Mic");
    EXPECT_EQ(settings.audioInDevice, "Mono Mic");
    EXPECT_EQ(settings.audioIn1, 1);
    EXPECT_EQ(items(dialog->list(kPrefInput1)), QStringList{});
    EXPECT_EQ(items(dialog->list(kPrefInput2)), QStringList{"1"});
    EXPECT_EQ(items(dialog->list(kPrefSamplingRate)), QStringList{"48000"});
}

TEST_F(PreferencesDialogTest, OkStartsTheStreamWhenTheAudioSettingsChanged) {
    settings.sampleRate = "48000";
    auto dialog = makeDialog();
    dialog->checkBox(kPrefDisableOutput)->click();
    dialog->checkBox(kPrefMonoInput)->click();
    EXPECT_EQ(settings.disableOutput, 0);
    EXPECT_EQ(settings.monoInput, 1);
    dialog->button(kPrefOk)->click();
    EXPECT_TRUE(audioSystem.streamOpen);
    EXPECT_EQ(audio.runningAudioSettings(), settings);
}

}  // namespace
}  // namespace tessivane::testing
