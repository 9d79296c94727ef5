/*
 * Shows the stored preferences in one modal form and writes choices back into the shared settings
 * object. The constructor creates the controls, fills them and then takes a snapshot. After that a
 * list choice goes through onListChosen into the settings, and a driver or device choice also
 * refills the lists that depend on it. The typed port and the delay wait until OK or Apply runs
 * applyLinkSettings, which hands the link to the context's callbacks. Cancel compares the settings
 * with the snapshot and, where audio or MIDI differ, copies it back and restarts the audio.
 */
#include "app/preferences_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "app/screen_request_delay.h"
#include "controller/serial_link.h"
#include "platform/message_box.h"
#include "platform/port_name.h"

namespace tessivane {

namespace {

// These texts are also the stored values: a choice writes the item itself into the settings, and
// the next opening looks it up by text. Respelling an item leaves settings that hold the old text
// without a selection; reordering the items does no harm.
const std::vector<std::string> kModeTexts{"SYSEX", "SERIAL"};
const std::vector<std::string> kBaudRateItems{"2400",  "4800",  "9600",   "19200", "38400",
                                              "57600", "76800", "115200", "153600"};
const std::vector<std::string> kIoVectorSizes{"32",   "64",   "128",  "256", "512",
                                              "1024", "2048", "4096", "8192"};
const std::vector<std::string> kSignalVectorSizes{"16", "32", "64", "128", "256", "512", "1024"};
// Must stay an entry of the list above, so that a later opening can select it.
constexpr const char* kSmallestSignalVectorSize = "16";

// The items of a list from the serial link's own table of texts.
template <class Value, std::size_t N>
std::vector<std::string> textsOf(const std::array<SettingText<Value>, N>& table) {
    std::vector<std::string> texts;
    for (const SettingText<Value>& entry : table) {
        texts.emplace_back(entry.text);
    }
    return texts;
}

// Both ends are included. A last number below the first gives an empty list, which the channel
// lists rely on: a device with no channels asks for 1 to -1 and 1 to 0.
std::vector<std::string> numberTexts(int first, int last) {
    std::vector<std::string> texts;
    for (int number = first; number <= last; ++number) {
        texts.push_back(std::to_string(number));
    }
    return texts;
}

void fill(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
    }
    // A combo box selects its first item by itself when items enter an empty list. Clearing that
    // keeps a stored value that matches nothing from looking like the first item.
    list->setCurrentIndex(-1);
}

// Selects the first item equal to `text` ignoring letter case; none matching
// leaves the list without a selection.
void selectIgnoringCase(QComboBox* list, std::string_view text) {
    // The length is passed along because a string_view need not end in a zero byte.
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (int index = 0; index < list->count(); ++index) {
        if (list->itemText(index).compare(wanted, Qt::CaseInsensitive) == 0) {
            list->setCurrentIndex(index);
            return;
        }
    }
    list->setCurrentIndex(-1);
}

// The last item equal to `text` exactly, else the first item.
int lastExactMatchOrFirst(const QComboBox* list, std::string_view text) {
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Searched from the end, so equal names resolve to the last: with A, B, A in the list, a
    // stored A gives 2, and a stored C gives 0.
    for (int index = list->count() - 1; index >= 0; --index) {
        if (list->itemText(index) == wanted) {
            return index;
        }
    }
    return list->count() > 0 ? 0 : -1;
}

std::string selectedText(const QComboBox* list) {
    // Without a selection the text counts as empty, even where an editable list shows something
    // typed.
    return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

// A typed port must be a character device (a tty, or a link to one such as a
// /dev/serial/by-id name), or a path under /dev that is missing now: an
// adapter that is unplugged at the moment. A file, a folder or a missing path
// elsewhere could never be opened as a serial line.
bool couldBeSerialPort(std::string_view name) {
    const std::filesystem::path device(devicePathForPortName(name));
    std::error_code error;
    // status follows symbolic links, so a by-id link reports the type of the tty behind it. The
    // error code overload reports a missing path through the type instead of throwing.
    const std::filesystem::file_type type = std::filesystem::status(device, error).type();
    if (type == std::filesystem::file_type::character) {
        return true;
    }
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
        return false;
    }
    // Worked on the text alone, since the path does not exist. /dev/ttyUSB0 becomes ttyUSB0 and
    // passes; /dev/../tmp/x is first normalized to /tmp/x, becomes ../tmp/x and is refused. A path
    // that is not absolute gives an empty result and is refused too.
    const std::filesystem::path inDev = device.lexically_normal().lexically_relative("/dev");
    return !inDev.empty() && *inDev.begin() != "." && *inDev.begin() != "..";
}

// Boxes of the dialog's own, above every window as the unit's boxes are.
void showBox(QMessageBox::Icon icon, const QString& text, const QString& detail = {}) {
    QMessageBox box(icon, QString::fromUtf8(kAppCaption), text, QMessageBox::Ok);
    box.setInformativeText(detail);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Returns only when the box is closed, so the caller's next step waits for the user.
    box.exec();
}

}  // namespace

PreferencesDialog::PreferencesDialog(PreferencesContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), settings_(context_.settings) {
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
    // Comes before the fills, which look the controls up by id and use the pointers unchecked.
    buildControls();
    // Hot-keys stay off while the dialog is open: a key typed into a list
    // would otherwise also press a key of the unit.
    hotKeyHold_ = context_.hotKeys.hold();
    fillLinkLists();
    fillPreferences();
    // Taken after the fills because fillMidiLists may replace a stored MIDI port that is no longer
    // there. Taken earlier, the snapshot would differ from the settings without any choice by the
    // user, and Cancel would bring the missing port back.
    atOpen_ = settings_;
}

// Null for an unknown id and for a control of another kind. The callers here use the result
// unchecked, so an id passed in must have been registered by addList.
QComboBox* PreferencesDialog::list(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : qobject_cast<QComboBox*>(found->second);
}

QCheckBox* PreferencesDialog::checkBox(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : qobject_cast<QCheckBox*>(found->second);
}

QPushButton* PreferencesDialog::button(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : qobject_cast<QPushButton*>(found->second);
}

// Positions and sizes are in dialog units (a quarter of the font's average
// character width across, an eighth of its height down), as the dialog was
// first laid out.
void PreferencesDialog::buildControls() {
    // The average width of the letters, as dialog units have always been
    // measured; a font's own average is narrower and clips the captions.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With letters 8 pixels wide on average and a font 16 pixels high, both units are 2 pixels,
    // and the dialog of 429 by 248 units becomes 858 by 496 pixels.
    const double unitX = metrics.horizontalAdvance(letters) / 52.0 / 4.0;
    const double unitY = metrics.height() / 8.0;
    const auto rect = [&](int x, int y, int w, int h) {
        // Each product is rounded on its own. Rounding the unit first would multiply the error
        // across the dialog: a unit of 1.75 taken as 2 would move x = 400 from 700 to 800.
        return QRect(qRound(x * unitX), qRound(y * unitY), qRound(w * unitX), qRound(h * unitY));
    };
    setFixedSize(rect(0, 0, 429, 248).size());

    // The boxes are only frames: the controls are children of the dialog, not of a box, and use
    // the dialog's coordinates. The frames are created first, outer before inner, because later
    // siblings are stacked above earlier ones.
    const auto group = [&](const char* title, int x, int y, int w, int h) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        box->setGeometry(rect(x, y, w, h));
    };
    group("Eventide Communication Settings", 6, 4, 186, 218);
    group("Serial Settings", 12, 42, 174, 72);
    group("MIDI Settings", 12, 120, 174, 96);
    group("Audio Settings", 210, 6, 210, 168);
    group("Additional Settings", 210, 180, 210, 42);

    const auto label = [&](const char* text, QRect at, Qt::Alignment alignment) {
        auto* caption = new QLabel(QString::fromUtf8(text), this);
        caption->setAlignment(alignment | Qt::AlignVCenter);
        // Never narrower than its text; a right-aligned caption keeps its right edge.
        QRect fitted = at;
        // A right-aligned caption grows to the left: one placed at 50 with width 94 whose text
        // needs 110 moves to 34, and its right edge stays at 143.
        fitted.setWidth(std::max(at.width(), caption->sizeHint().width()));
        if (alignment & Qt::AlignRight) {
            fitted.moveRight(at.right());
        }
        caption->setGeometry(fitted);
    };
    // A drop-down list: its box is one line high, whatever its drop-down height.
    const auto addList = [&](int id, const char* caption, int x, int y, int w) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("pref%1").arg(id));
        const QRect at = rect(x, y, w, 14);
        combo->setGeometry(at.x(), at.y(), at.width(), combo->sizeHint().height());
        if (caption != nullptr) {
            label(caption, rect(x, y - 10, w, 9), Qt::AlignLeft);
        }
        controls_[id] = combo;
        // activated fires for the user's choices only, not for setCurrentIndex, so filling and
        // correcting lists from code never comes back through onListChosen. The id is captured by
        // value because the handler runs long after this function has returned.
        connect(combo, &QComboBox::activated, this,
                [this, id](int position) { onListChosen(id, position); });
        return combo;
    };

    addList(kPrefMode, nullptr, 42, 20, 66);
    label("Mode", rect(18, 22, 22, 9), Qt::AlignLeft);
    // Editable, for a device the scan does not offer (a link of the user's
    // own, an adapter not plugged in yet). Device names differ in case.
    QComboBox* port = addList(kPrefPort, "Port", 25, 64, 47);
    port->setEditable(true);
    // Enter must not add the typed text to the list: applyPortText accepts a listed entry without
    // checking it, so an inserted one would skip the device test.
    port->setInsertPolicy(QComboBox::NoInsert);
    port->completer()->setCaseSensitivity(Qt::CaseSensitive);
    addList(kPrefStopBits, "Stop Bits", 84, 64, 40);
    addList(kPrefDataBits, "Data Bits", 133, 64, 40);
    addList(kPrefBaudRate, nullptr, 25, 92, 47);
    label("Baud Rate", rect(25, 82, 47, 9), Qt::AlignRight);
    addList(kPrefParity, "Parity", 84, 92, 40);
    addList(kPrefFlowControl, "Flow Control", 133, 92, 45);
    // As many rows as there are ids, 1 to 99, so the popup need not scroll where the style honours
    // the limit.
    addList(kPrefSysexDeviceId, nullptr, 126, 132, 48)->setMaxVisibleItems(99);
    label("Eventide Sysex Device Id", rect(20, 134, 104, 9), Qt::AlignLeft);
    addList(kPrefMidiInputDevice, "Input Device", 24, 162, 94);
    addList(kPrefMidiOutputDevice, "Output Device", 24, 190, 94);
    addList(kPrefMidiInputChannel, "Input Channel", 126, 162, 48);
    addList(kPrefMidiOutputChannel, "Output Channel", 126, 190, 48);
    addList(kPrefDriverType, "Driver Type", 225, 30, 100);
    addList(kPrefAudioInputDevice, "Input Device", 225, 62, 100);
    addList(kPrefAudioOutputDevice, "Output Device", 225, 91, 100);
    addList(kPrefIoVectorSize, "IO Vector Size", 340, 30, 65);
    addList(kPrefSignalVectorSize, "Signal Vector Size", 340, 62, 65);
    addList(kPrefSamplingRate, "Sampling Rate", 340, 91, 65);
    addList(kPrefInput1, "Input 1 (L)", 225, 121, 40);
    addList(kPrefInput2, "Input 2 (R)", 270, 122, 40);
    addList(kPrefOutput1, "Output 1 (L)", 225, 150, 40);
    addList(kPrefOutput2, "Output 2 (R)", 270, 150, 40);

    const auto addCheckBox = [&](int id, const char* text, int x, int y, int w,
                                 std::uint16_t AppSettings::*field) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QStringLiteral("pref%1").arg(id));
        const QRect at = rect(x, y, w, 8);
        box->setGeometry(at.x(), at.y(), at.width() + qRound(12 * unitX),
                         std::max(at.height(), box->sizeHint().height()));
        controls_[id] = box;
        // clicked, unlike toggled, is not sent by setChecked, so loading the stored state writes
        // nothing back. The member pointer lets one handler serve both boxes.
        connect(box, &QCheckBox::clicked, this,
                [this, field](bool checked) { settings_.*field = checked ? 1 : 0; });
    };
    addCheckBox(kPrefMonoInput, "Mono Input", 340, 123, 56, &AppSettings::monoInput);
    addCheckBox(kPrefDisableOutput, "Disable Output", 340, 137, 68, &AppSettings::disableOutput);

    const auto addButton = [&](int id, const char* text, int x, int y, int w) {
        auto* push = new QPushButton(QString::fromUtf8(text), this);
        push->setObjectName(QStringLiteral("pref%1").arg(id));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // whichever has the focus. With this off, Enter goes to OK, the one explicit default.
        push->setAutoDefault(false);
        push->setGeometry(rect(x, y, w, 14));
        controls_[id] = push;
        return push;
    };
    QPushButton* asio = addButton(kPrefAsioConfig, "ASIO Config...", 340, 151, 65);
    connect(asio, &QPushButton::clicked, this, [this] {
        // Fetched at each click instead of being captured, since a driver choice calls
        // createAudioApi while the dialog is open. Without a running stream, or with another
        // driver index, the click does nothing.
        AudioBackend* backend = context_.audio.backend();
        if (settings_.audioDriver == 1 && backend != nullptr && backend->isStreamRunning() &&
            backend->hasControlPanel()) {
            backend->openControlPanel();
        }
    });
    connect(addButton(kPrefApply, "Apply", 258, 228, 50), &QPushButton::clicked, this,
            &PreferencesDialog::apply);
    QPushButton* ok = addButton(kPrefOk, "OK", 314, 228, 50);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::accept);
    connect(addButton(kPrefCancel, "Cancel", 370, 228, 50), &QPushButton::clicked, this,
            &PreferencesDialog::reject);

    delay_ = new QLineEdit(this);
    delay_->setObjectName(QStringLiteral("pref%1").arg(kPrefScreenRequestDelay));
    delay_->setGeometry(rect(300, 198, 30, 14));
    controls_[kPrefScreenRequestDelay] = delay_;
    label("Screen Request Delay", rect(216, 201, 82, 9), Qt::AlignRight);
    label("ms", rect(333, 201, 12, 9), Qt::AlignLeft);
}

void PreferencesDialog::fillLinkLists() {
    fill(list(kPrefMode), kModeTexts);
    // The devices present, and the stored one even when it is not plugged in.
    std::vector<std::string> ports = context_.serialPorts;
    const std::string stored = settings_.serialPort.str();
    // Added only when the scan did not find it, so a port that is plugged in is listed once. It
    // goes to the end, after the devices present.
    if (!stored.empty() && std::find(ports.begin(), ports.end(), stored) == ports.end()) {
        ports.push_back(stored);
    }
    QComboBox* port = list(kPrefPort);
    fill(port, ports);
    // The box is narrow and by-id names differ only at their end: the popup
    // is as wide as the longest name, and each name is whole in its tooltip.
    const QFontMetrics names(port->view()->font());
    int widest = 0;
    for (int index = 0; index < port->count(); ++index) {
        const QString name = port->itemText(index);
        port->setItemData(index, name, Qt::ToolTipRole);
        widest = std::max(widest, names.horizontalAdvance(name));
    }
    // Beyond the longest name there is room for the frame on both sides, a scroll bar and two
    // average characters. A name of 300 pixels with a frame of 1, a bar of 16 and characters of 7
    // gives 300 + 2 + 16 + 14 = 332.
    port->view()->setMinimumWidth(widest + 2 * port->view()->frameWidth() +
                                  port->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                  2 * names.averageCharWidth());
    fill(list(kPrefStopBits), textsOf(kStopBitsTexts));
    fill(list(kPrefDataBits), numberTexts(kFewestDataBits, kMostDataBits));
    fill(list(kPrefFlowControl), textsOf(kFlowControlTexts));
    fill(list(kPrefParity), textsOf(kParityTexts));
    fill(list(kPrefBaudRate), kBaudRateItems);
    fill(list(kPrefSysexDeviceId), numberTexts(1, 99));

    // Selecting comes after filling, as fill clears the selection. A stored text with no matching
    // item, such as a baud rate of 14400, leaves its list blank and the setting as it is until the
    // user chooses.
    selectIgnoringCase(list(kPrefStopBits), settings_.stopBits.view());
    selectIgnoringCase(list(kPrefMode), settings_.mode.view());
    selectIgnoringCase(list(kPrefBaudRate), settings_.baudRate.view());
    selectIgnoringCase(list(kPrefDataBits), settings_.dataBits.view());
    selectIgnoringCase(list(kPrefFlowControl), settings_.flowControl.view());
    selectIgnoringCase(list(kPrefParity), settings_.parity.view());
    selectIgnoringCase(list(kPrefPort), settings_.serialPort.view());
    selectIgnoringCase(list(kPrefSysexDeviceId), settings_.sysexDeviceId.view());
}

void PreferencesDialog::fillPreferences() {
    QComboBox* driver = list(kPrefDriverType);
    fill(driver, context_.driverNames);
    // The stored driver is a position in the name list. One past the end, such as 3 with two
    // drivers, shows no selection and stays stored.
    driver->setCurrentIndex(settings_.audioDriver < driver->count() ? settings_.audioDriver : -1);
    fillAudioLists();
    fillMidiLists();
    delay_->setText(QString::number(settings_.screenRequestDelay.get()));
}

// Refills everything on the audio side, at opening and after a driver change. The part that
// depends on the devices is separate, so that choosing a device leaves the vector sizes and check
// boxes alone.
void PreferencesDialog::fillAudioLists() {
    fillAudioDeviceLists();
    checkBox(kPrefDisableOutput)->setChecked(settings_.disableOutput != 0);
    checkBox(kPrefMonoInput)->setChecked(settings_.monoInput != 0);
    fill(list(kPrefIoVectorSize), kIoVectorSizes);
    fill(list(kPrefSignalVectorSize), kSignalVectorSizes);
    selectIgnoringCase(list(kPrefIoVectorSize), settings_.ioVectorSize.view());
    selectIgnoringCase(list(kPrefSignalVectorSize), settings_.signalVectorSize.view());
}

void PreferencesDialog::fillAudioDeviceLists() {
    AudioSetup& audio = context_.audio;
    AudioBackend* backend = audio.backend();
    button(kPrefAsioConfig)->setEnabled(backend != nullptr && backend->hasControlPanel());

    // Shows the stored device, or the first one when the stored name is missing; the setting keeps
    // its name in that case. Returns the device shown, whose channels and rates feed the lists
    // below, or null when there is none.
    const auto fillDevices = [&](int id, const std::vector<int>& indices, std::string_view stored) {
        QComboBox* devices = list(id);
        devices->clear();
        for (int index : indices) {
            devices->addItem(QString::fromStdString(audio.audioDeviceNames()[index]));
        }
        const int position = lastExactMatchOrFirst(devices, stored);
        devices->setCurrentIndex(position);
        // The items were added in the order of indices, so a list position is also a position
        // there; the value found there is the device's own index.
        return position < 0 ? nullptr : audio.device(indices[static_cast<std::size_t>(position)]);
    };
    const AudioDeviceInfo* input = fillDevices(
        kPrefAudioInputDevice, audio.audioInputDeviceIndices(), settings_.audioInDevice.view());
    const AudioDeviceInfo* output = fillDevices(
        kPrefAudioOutputDevice, audio.audioOutputDeviceIndices(), settings_.audioOutDevice.view());

    // The first channel of a pair leaves room for the second.
    const auto fillChannels = [&](int firstId, int secondId, unsigned channels, std::uint16_t first,
                                  std::uint16_t second) {
        // With 4 channels the first list offers 1 to 3 and the second 1 to 4, so the channel after
        // any first choice exists. A stored channel beyond the list shows no selection.
        fill(list(firstId), numberTexts(1, static_cast<int>(channels) - 1));
        fill(list(secondId), numberTexts(1, static_cast<int>(channels)));
        list(firstId)->setCurrentIndex(first - 1 < list(firstId)->count() ? first - 1 : -1);
        list(secondId)->setCurrentIndex(second - 1 < list(secondId)->count() ? second - 1 : -1);
    };
    fillChannels(kPrefInput1, kPrefInput2, input ? input->inputChannels : 0, settings_.audioIn1,
                 settings_.audioIn2);
    fillChannels(kPrefOutput1, kPrefOutput2, output ? output->outputChannels : 0,
                 settings_.audioOut1, settings_.audioOut2);

    std::vector<std::string> rates;
    // Only rates that both devices offer are listed, in the input's order: 44100, 48000 and 96000
    // against 48000 and 96000 leaves the last two. If either device is missing the list is empty.
    if (input != nullptr && output != nullptr) {
        for (unsigned rate : input->sampleRates) {
            if (std::find(output->sampleRates.begin(), output->sampleRates.end(), rate) !=
                output->sampleRates.end()) {
                rates.push_back(std::to_string(rate));
            }
        }
    }
    fill(list(kPrefSamplingRate), rates);
    selectIgnoringCase(list(kPrefSamplingRate), settings_.sampleRate.view());
}

void PreferencesDialog::fillMidiLists() {
    MidiSetup& midi = context_.midi;
    // Cleared before the check below, so without MIDI objects the four lists are empty and the
    // stored ports and channels stay untouched.
    for (int id : {kPrefMidiInputDevice, kPrefMidiOutputDevice, kPrefMidiInputChannel,
                   kPrefMidiOutputChannel}) {
        list(id)->clear();
    }
    if (!midi.hasMidiObjects()) {
        return;
    }
    // The stored name comes in by reference because it may be replaced: a port that is no longer
    // listed is set to kMidiPortOff and saved at once, without waiting for OK. The list then shows
    // its first entry.
    const auto fillPorts = [&](int id, const std::vector<std::string>& names, LongText& stored) {
        QComboBox* ports = list(id);
        fill(ports, names);
        selectIgnoringCase(ports, stored.view());
        if (ports->currentIndex() < 0) {
            stored = kMidiPortOff;
            if (context_.saveSettings) {
                context_.saveSettings();
            }
            ports->setCurrentIndex(ports->count() > 0 ? 0 : -1);
        }
    };
    fillPorts(kPrefMidiInputDevice, midi.midiInputPortNames(), settings_.midiInDevice);
    fillPorts(kPrefMidiOutputDevice, midi.midiOutputPortNames(), settings_.midiOutDevice);
    std::vector<std::string> channels = numberTexts(1, 16);
    // With \"all\" in front, the position equals the channel number: 0 is all, 5 is channel 5. The
    // settings store that position, so nothing may be inserted before or between these items.
    channels.insert(channels.begin(), "all");
    fill(list(kPrefMidiInputChannel), channels);
    fill(list(kPrefMidiOutputChannel), channels);
    const auto selectChannel = [&](int id, int position) {
        list(id)->setCurrentIndex(position < list(id)->count() ? position : -1);
    };
    selectChannel(kPrefMidiInputChannel, settings_.midiInChannel.get());
    selectChannel(kPrefMidiOutputChannel, settings_.midiOutChannel.get());
}

// Runs for the user's choices only. The link cases just store the text and leave the open link
// alone, while the driver, device and MIDI port cases take effect on other lists or ports straight
// away.
void PreferencesDialog::onListChosen(int id, int position) {
    QComboBox* chosen = list(id);
    const std::string text = selectedText(chosen);
    switch (id) {
        case kPrefMode:
            settings_.mode = text;
            break;
        case kPrefStopBits:
            settings_.stopBits = text;
            break;
        case kPrefDataBits:
            settings_.dataBits = text;
            break;
        case kPrefBaudRate:
            settings_.baudRate = text;
            break;
        case kPrefParity:
            settings_.parity = text;
            break;
        case kPrefFlowControl:
            settings_.flowControl = text;
            break;
        case kPrefSysexDeviceId:
            settings_.sysexDeviceId = text;
            break;
        case kPrefDriverType:
            onDriverChosen(position);
            break;
        case kPrefAudioInputDevice:
            // Stored before the refill, which selects the device by its stored name. The channels
            // go back to 1 and 2 because the new device may have fewer than the old one.
            settings_.audioInDevice = text;
            settings_.audioIn1 = 1;
            settings_.audioIn2 = 2;
            fillAudioDeviceLists();
            break;
        case kPrefAudioOutputDevice:
            settings_.audioOutDevice = text;
            settings_.audioOut1 = 1;
            settings_.audioOut2 = 2;
            fillAudioDeviceLists();
            break;
        case kPrefIoVectorSize:
        case kPrefSignalVectorSize:
            onVectorSizeChosen();
            break;
        case kPrefSamplingRate:
            settings_.sampleRate = text;
            break;
        // The second channel always follows the first.
        case kPrefInput1:
            // Position 2 means channel 3, so the pair becomes 3 and 4 and the second list moves to
            // position 3. The first list is one entry shorter, which keeps that position in range.
            settings_.audioIn1 = static_cast<std::uint16_t>(position + 1);
            settings_.audioIn2 = static_cast<std::uint16_t>(position + 2);
            list(kPrefInput2)->setCurrentIndex(settings_.audioIn2 - 1);
            break;
        case kPrefInput2:
            // A choice made here is not stored: the list jumps back to the channel that goes with
            // the first.
            list(kPrefInput2)->setCurrentIndex(settings_.audioIn2 - 1);
            break;
        case kPrefOutput1:
            settings_.audioOut1 = static_cast<std::uint16_t>(position + 1);
            settings_.audioOut2 = static_cast<std::uint16_t>(position + 2);
            list(kPrefOutput2)->setCurrentIndex(settings_.audioOut2 - 1);
            break;
        case kPrefOutput2:
            list(kPrefOutput2)->setCurrentIndex(settings_.audioOut2 - 1);
            break;
        case kPrefMidiInputDevice:
            // The name goes in first, as selectMidiInput is passed nothing and has only the
            // settings to go by.
            settings_.midiInDevice = text;
            context_.midi.selectMidiInput();
            break;
        case kPrefMidiOutputDevice:
            settings_.midiOutDevice = text;
            context_.midi.selectMidiOutput();
            break;
        case kPrefMidiInputChannel:
            // No shift by one here, unlike the audio channels, because position 0 is \"all\".
            settings_.midiInChannel = static_cast<std::uint16_t>(position);
            break;
        case kPrefMidiOutputChannel:
            settings_.midiOutChannel = static_cast<std::uint16_t>(position);
            break;
        // The Port list is read by OK and Apply.
        default:
            break;
    }
}

void PreferencesDialog::onDriverChosen(int position) {
    // Choosing the current driver again must not replace the stored devices with the first ones.
    if (position < 0 || position == settings_.audioDriver) {
        return;
    }
    AudioSetup& audio = context_.audio;
    // The order matters: the driver index is stored before the API is created for it, and the
    // devices are listed before their names are read. The stream is not restarted here; that waits
    // for Apply, OK or Cancel.
    settings_.audioDriver = static_cast<std::uint16_t>(position);
    audio.createAudioApi();
    audio.listAudioDevices();
    // The names of the old driver's devices mean nothing to the new one, so the first device of
    // each kind is taken. With none of a kind, the old name stays stored.
    if (!audio.audioInputDeviceIndices().empty()) {
        settings_.audioInDevice = audio.audioDeviceNames()[audio.audioInputDeviceIndices().front()];
    }
    if (!audio.audioOutputDeviceIndices().empty()) {
        settings_.audioOutDevice =
            audio.audioDeviceNames()[audio.audioOutputDeviceIndices().front()];
    }
    settings_.audioOut1 = 1;
    settings_.audioOut2 = 2;
    fillAudioLists();
}

// The processing block must divide the buffer: a buffer smaller than the
// block takes the smallest block instead. A list without a selection stands
// for the stored size.
void PreferencesDialog::onVectorSizeChosen() {
    QComboBox* ioList = list(kPrefIoVectorSize);
    QComboBox* signalList = list(kPrefSignalVectorSize);
    const std::string io =
        ioList->currentIndex() < 0 ? settings_.ioVectorSize.str() : selectedText(ioList);
    const std::string signal = signalList->currentIndex() < 0 ? settings_.signalVectorSize.str()
                                                              : selectedText(signalList);
    settings_.ioVectorSize = io;
    // Compared as numbers, since as text \"1024\" sorts before \"256\". The listed sizes are
    // powers of two, so a block no larger than the buffer divides it. Buffer 64 with block 128
    // stores 16 and blanks the block list; the next choice then reads 16 from the settings.
    if (audioNumber(io) < audioNumber(signal)) {
        settings_.signalVectorSize = kSmallestSignalVectorSize;
        signalList->setCurrentIndex(-1);
    } else {
        settings_.signalVectorSize = signal;
    }
}

bool PreferencesDialog::parseScreenRequestDelay() {
    // The namespace is needed: the bare name would find this member function instead of the free
    // one. Text that is refused leaves the stored delay as it was.
    const std::optional<std::int32_t> delay =
        tessivane::parseScreenRequestDelay(delay_->text().toStdString());
    if (delay) {
        settings_.screenRequestDelay = *delay;
    }
    return delay.has_value();
}

// The list's own entries are taken as they are: the scan found them, or they
// are the stored port. Empty text chooses nothing and keeps the port; a typed
// path that is refused says so and shows the port kept.
void PreferencesDialog::applyPortText() {
    QComboBox* port = list(kPrefPort);
    const QString typed = port->currentText().trimmed();
    if (typed.isEmpty()) {
        return;
    }
    // findText is exact and case-sensitive by default, so a name that differs from an entry only
    // in case is tested as a typed path.
    if (port->findText(typed) >= 0 || couldBeSerialPort(typed.toStdString())) {
        settings_.serialPort = typed.toStdString();
        return;
    }
    const QString kept = QString::fromStdString(settings_.serialPort.str());
    // Both texts go into one arg call, so a %2 inside the typed name is not taken for the second
    // placeholder.
    showBox(QMessageBox::Warning,
            QStringLiteral("\"%1\" is not a serial device; the port stays %2.")
                .arg(typed, kept.isEmpty() ? QStringLiteral("unset") : kept));
    selectIgnoringCase(port, settings_.serialPort.view());
}

void PreferencesDialog::applyLinkSettings() {
    // A refused delay does not stop the rest: once its box is closed, the link is still applied,
    // with the delay stored before.
    if (!parseScreenRequestDelay()) {
        showBox(QMessageBox::Critical, QString::fromUtf8(kInvalidScreenRequestDelay),
                QString::fromStdString(screenRequestDelayRangeText()));
    }
    const LinkMode mode = linkModeFromSetting(settings_.mode.view());
    // A mode that stands for no link ends here, and neither the callbacks nor the Port field are
    // touched.
    if (mode == LinkMode::None) {
        return;
    }
    if (context_.setLinkMode) {
        context_.setLinkMode(mode);
    }
    // The mode is set before the serial link opens, and the port text is stored before that,
    // because openSerialLink works from the settings. In the other mode the typed port is not read
    // at all.
    if (mode == LinkMode::Serial) {
        applyPortText();
        if (context_.openSerialLink) {
            context_.openSerialLink();
        }
    }
}

// The switch comes back only when no other hold (Program Change) remains.
void PreferencesDialog::restoreHotkeys() {
    hotKeyHold_.release();
}

// Hot-keys stay off: the dialog stays open, and what is typed into it next
// is meant for its fields.
void PreferencesDialog::apply() {
    applyLinkSettings();
    // Done even when nothing has changed, whereas OK restarts only on a difference.
    context_.audio.restartAudio();
}

void PreferencesDialog::accept() {
    restoreHotkeys();
    applyLinkSettings();
    // The measure is runningAudioSettings, not the snapshot from opening, so equal settings leave
    // the stream undisturbed.
    if (!(settings_ == context_.audio.runningAudioSettings())) {
        context_.audio.restartAudio();
    }
    // The dialog closes even when the delay or the port was refused above; the stored values then
    // stay in force.
    QDialog::accept();
}

// Also the window's close button and Escape. List choices of the link stay in
// the settings; audio and MIDI choices go back to what they were, and the
// MIDI ports are reopened by the restored names so that the open ports match
// the settings again.
void PreferencesDialog::reject() {
    restoreHotkeys();
    QDialog::reject();
    // Worked out before the settings are copied back, because afterwards both sides would be equal
    // and the MIDI ports would never be reopened.
    const bool midiChanged = !midiSettingsUnchanged(settings_, atOpen_);
    if (audioSettingsUnchanged(settings_, atOpen_) && !midiChanged) {
        return;
    }
    // The whole snapshot is copied, so the hot-key switch is carried across to keep its present
    // value. The snapshot is taken only at opening, so Cancel after Apply goes back to the values
    // from before that Apply.
    const std::uint8_t hotkeys = settings_.hotkeysEnabled.get();
    settings_ = atOpen_;
    settings_.hotkeysEnabled = hotkeys;
    AudioSetup& audio = context_.audio;
    // Runs after the copy, so that the API, the device list and the stream are set up again from
    // the restored settings.
    audio.createAudioApi();
    audio.listAudioDevices();
    audio.restartAudio();
    if (midiChanged) {
        context_.midi.selectMidiInput();
        context_.midi.selectMidiOutput();
    }
}

}  // namespace tessivane
