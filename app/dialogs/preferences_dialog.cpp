/*
 * Builds the Preferences window and moves values between its controls and the program's settings.
 * The constructor creates the controls, fills the lists from the devices present and the stored
 * settings, then takes a snapshot for Cancel. A choice in a list or check box is written to the
 * settings at once through onListChosen() or the box's own handler, while the port text, the
 * request delay and the web remote fields wait for OK or Apply. Those two push the settings on to
 * the link, the web remote and the audio stream; reject() compares with the snapshot and rolls
 * audio and MIDI back.
 */
#include "app/dialogs/preferences_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "controller/serial_link.h"
#include "platform/audio_driver_names.h"
#include "platform/message_box.h"
#include "platform/port_name.h"
#include "settings/screen_request_delay.h"
#include "web/web_remote_config.h"
#include "web/web_remote_settings.h"
#include "web/web_token.h"

namespace tessivane {

namespace {

// The chosen text itself is stored in the settings and later read by linkModeFromSetting(), so an
// item here has to be a text that function recognises, or applyLinkSettings() stops before it
// touches the link.
const std::vector<std::string> kModeTexts{"SYSEX", "SERIAL"};
// A stored rate that is not among these leaves the list without a selection; the setting keeps its
// value until the user picks an item.
const std::vector<std::string> kBaudRateItems{"2400",  "4800",  "9600",   "19200", "38400",
                                              "57600", "76800", "115200", "153600"};
// Both size lists hold powers of two, which is what lets onVectorSizeChosen() settle divisibility
// with a plain size comparison: a block no larger than the buffer divides it.
const std::vector<std::string> kIoVectorSizes{"32",   "64",   "128",  "256", "512",
                                              "1024", "2048", "4096", "8192"};
const std::vector<std::string> kSignalVectorSizes{"16", "32", "64", "128", "256", "512", "1024"};
// Has to divide each buffer size offered above, since it is the fallback for a block that is too
// large; 32 / 16 = 2 at the low end, 8192 / 16 = 512 at the high end.
constexpr const char* kSmallestSignalVectorSize = "16";

// The items of a list from the serial link's own table of texts.
template <class Value, std::size_t N>
std::vector<std::string> textsOf(const std::array<SettingText<Value>, N>& table) {
    // Table order becomes list order. The texts go back into the settings as they stand when
    // chosen, so list and link share one spelling.
    std::vector<std::string> texts;
    for (const SettingText<Value>& entry : table) {
        texts.emplace_back(entry.text);
    }
    return texts;
}

// Both ends are included, and a last number below the first gives an empty list: numberTexts(1,
// 16) has 16 entries, numberTexts(1, 0) and numberTexts(1, -1) have none. The channel lists rely
// on that for devices with one channel or no channels.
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
    // QComboBox selects the first item added to an empty list by itself. Taking that selection
    // away keeps an unset or unknown setting from being shown as if the first item had been
    // chosen.
    list->setCurrentIndex(-1);
}

// Selects the first item equal to `text` ignoring letter case; none matching
// leaves the list without a selection.
void selectIgnoringCase(QComboBox* list, std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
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
    // Searching from the end makes the later of two devices with the same name win: for "A", "B",
    // "A" and the text "A" the result is 2. An unknown name gives 0, and an empty list gives -1,
    // which callers must check before using it as an index.
    for (int index = list->count() - 1; index >= 0; --index) {
        if (list->itemText(index) == wanted) {
            return index;
        }
    }
    return list->count() > 0 ? 0 : -1;
}

std::string selectedText(const QComboBox* list) {
    // An empty string stands for no selection, whatever an editable list may hold as typed text.
    return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

// A typed port must be a character device (a tty, or a link to one such as a
// /dev/serial/by-id name), or a path under /dev that is missing now: an
// adapter that is unplugged at the moment. A file, a folder or a missing path
// elsewhere could never be opened as a serial line.
bool couldBeSerialPort(std::string_view name) {
    const std::filesystem::path device(devicePathForPortName(name));
    // With an error code, status() reports a failed lookup through its result instead of throwing.
    // It follows symbolic links, so a link to a tty counts as the character device it leads to.
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(device, error).type();
    if (type == std::filesystem::file_type::character) {
        return true;
    }
    // Anything that exists but is no character device is refused here. Only a missing path, or one
    // whose status could not be read, goes on to the check of its location.
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
        return false;
    }
    // The comparison is on the path's text alone, as there may be nothing on disk to resolve.
    // "/dev/ttyUSB0" becomes "ttyUSB0" and passes; "/dev" becomes "." and "/dev/../tmp/x" becomes
    // "../tmp/x", both refused; a relative path has no relation to "/dev" and comes out empty.
    // Normalising first is what uncovers the ".." in the middle.
    const std::filesystem::path inDev = device.lexically_normal().lexically_relative("/dev");
    return !inDev.empty() && *inDev.begin() != "." && *inDev.begin() != "..";
}

// Boxes of the dialog's own, above every window as the unit's boxes are.
void showBox(QMessageBox::Icon icon, const QString& text, const QString& detail = {}) {
    QMessageBox box(icon, QString::fromUtf8(kAppCaption), text, QMessageBox::Ok);
    box.setInformativeText(detail);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Blocks until the box is dismissed while events go on being handled, so a caller's next step
    // waits for the user.
    box.exec();
}

}  // namespace

// The parameter has been moved from by the time settings_ is bound, so settings_ is taken from
// context_. Members are initialised in the order the class declares them, which means context_ has
// to be declared before settings_.
PreferencesDialog::PreferencesDialog(PreferencesContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), settings_(context_.settings) {
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
    // Has to come before the fill functions, which look the controls up and use them without a
    // null check.
    buildControls();
    // Hot-keys stay off while the dialog is open: a key typed into a list
    // would otherwise also press a key of the unit.
    hotKeyHold_ = context_.hotKeys.hold();
    // Filling sets selections from code, and QComboBox::activated is emitted for the user's
    // choices only, so none of this runs onListChosen().
    fillLinkLists();
    fillPreferences();
    // Taken after filling on purpose: fillMidiLists() may have replaced a stored port that is gone
    // by "off", and Cancel should return to that state and not to the missing name.
    atOpen_ = settings_;
}

// Null for an id that has not been registered in controls_ yet. The typed lookups below pass that
// null through qobject_cast, and also give null when the control is of another class.
QWidget* PreferencesDialog::control(PreferencesControl control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second;
}

QComboBox* PreferencesDialog::list(PreferencesControl control) const {
    // The parameter hides the method of the same name, hence the explicit this->.
    return qobject_cast<QComboBox*>(this->control(control));
}

QCheckBox* PreferencesDialog::checkBox(PreferencesControl control) const {
    return qobject_cast<QCheckBox*>(this->control(control));
}

QPushButton* PreferencesDialog::button(PreferencesControl control) const {
    return qobject_cast<QPushButton*>(this->control(control));
}

QRadioButton* PreferencesDialog::radioButton(PreferencesControl control) const {
    return qobject_cast<QRadioButton*>(this->control(control));
}

// Everything is placed by layouts, so the dialog grows with a larger font or
// scale instead of clipping captions; it keeps the size its layout asks for.
void PreferencesDialog::buildControls() {
    using enum PreferencesControl;
    // Labels and controls are created without a parent; they get one, and with it an owner, when
    // the layout holding them is installed on a group box or on the dialog.
    const auto caption = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    const auto addList = [&](PreferencesControl id) {
        auto* combo = new QComboBox;
        controls_[id] = combo;
        // The id is captured by value, so one handler serves the lists and tells them apart by id.
        // activated also fires when the user picks the item already selected, so the handler must
        // tolerate a choice that changes nothing.
        connect(combo, &QComboBox::activated, this,
                [this, id](int position) { onListChosen(id, position); });
        return combo;
    };
    // Device names can be long: such a list keeps a usual width and its
    // popup shows whole names, rather than widening the dialog.
    const auto addDeviceList = [&](PreferencesControl id) {
        QComboBox* combo = addList(id);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(16);
        return combo;
    };
    // A caption above its list, in the cells of a grid.
    const auto addCaptioned = [](QGridLayout* grid, const char* text, QWidget* list, int row,
                                 int column, int columnSpan = 1) {
        // The pair takes two grid rows, the caption's and the next one, which is why callers step
        // the row by two: 0, 2, 4 and so on.
        grid->addWidget(new QLabel(QString::fromUtf8(text)), row, column, 1, columnSpan);
        grid->addWidget(list, row + 1, column, 1, columnSpan);
    };

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(caption("Mode"));
    modeRow->addWidget(addList(Mode), 1);

    // Editable, for a device the scan does not offer (a link of the user's
    // own, an adapter not plugged in yet). Device names differ in case.
    QComboBox* port = addDeviceList(Port);
    // Narrower than the other device lists; fillLinkLists() makes up for it with a wide popup and
    // tooltips.
    port->setMinimumContentsLength(8);
    port->setEditable(true);
    // Typed text stays in the edit field and does not become an item. applyPortText() depends on
    // this: an entry found in the list is accepted without the device check.
    port->setInsertPolicy(QComboBox::NoInsert);
    port->completer()->setCaseSensitivity(Qt::CaseSensitive);
    auto* serial = new QGroupBox(QStringLiteral("Serial Settings"));
    auto* serialGrid = new QGridLayout(serial);
    addCaptioned(serialGrid, "Port", port, 0, 0);
    addCaptioned(serialGrid, "Stop Bits", addList(StopBits), 0, 1);
    addCaptioned(serialGrid, "Data Bits", addList(DataBits), 0, 2);
    addCaptioned(serialGrid, "Baud Rate", addList(BaudRate), 2, 0);
    addCaptioned(serialGrid, "Parity", addList(Parity), 2, 1);
    addCaptioned(serialGrid, "Flow Control", addList(FlowControl), 2, 2);

    auto* midi = new QGroupBox(QStringLiteral("MIDI Settings"));
    auto* midiGrid = new QGridLayout(midi);
    midiGrid->addWidget(caption("Eventide Sysex Device Id"), 0, 0);
    QComboBox* deviceId = addList(SysexDeviceId);
    // Matches the ids 1 to 99 that fillLinkLists() puts in, so the popup may show them without
    // scrolling where the screen has room.
    deviceId->setMaxVisibleItems(99);
    midiGrid->addWidget(deviceId, 0, 1);
    addCaptioned(midiGrid, "Input Device", addDeviceList(MidiInputDevice), 1, 0);
    addCaptioned(midiGrid, "Input Channel", addList(MidiInputChannel), 1, 1);
    addCaptioned(midiGrid, "Output Device", addDeviceList(MidiOutputDevice), 3, 0);
    addCaptioned(midiGrid, "Output Channel", addList(MidiOutputChannel), 3, 1);
    midiGrid->setColumnStretch(0, 1);

    auto* communication = new QGroupBox(QStringLiteral("Eventide Communication Settings"));
    auto* communicationColumn = new QVBoxLayout(communication);
    communicationColumn->addLayout(modeRow);
    communicationColumn->addWidget(serial);
    communicationColumn->addWidget(midi);
    communicationColumn->addStretch(1);

    auto* audio = new QGroupBox(QStringLiteral("Audio Settings"));
    auto* audioGrid = new QGridLayout(audio);
    addCaptioned(audioGrid, "Driver Type", addList(DriverType), 0, 0, 2);
    addCaptioned(audioGrid, "Input Device", addDeviceList(AudioInputDevice), 2, 0, 2);
    addCaptioned(audioGrid, "Output Device", addDeviceList(AudioOutputDevice), 4, 0, 2);
    addCaptioned(audioGrid, "IO Vector Size", addList(IoVectorSize), 0, 2);
    addCaptioned(audioGrid, "Signal Vector Size", addList(SignalVectorSize), 2, 2);
    addCaptioned(audioGrid, "Sampling Rate", addList(SamplingRate), 4, 2);
    addCaptioned(audioGrid, "Input 1 (L)", addList(Input1), 6, 0);
    addCaptioned(audioGrid, "Input 2 (R)", addList(Input2), 6, 1);
    addCaptioned(audioGrid, "Output 1 (L)", addList(Output1), 8, 0);
    addCaptioned(audioGrid, "Output 2 (R)", addList(Output2), 8, 1);

    const auto addCheckBox = [&](PreferencesControl id, const char* text,
                                 std::uint16_t AppSettings::*field) {
        auto* box = new QCheckBox(QString::fromUtf8(text));
        controls_[id] = box;
        // clicked, unlike toggled, is not emitted by setChecked(), so fillAudioLists() can set the
        // box without writing the setting back. The pointer to member lets one handler serve
        // several fields.
        connect(box, &QCheckBox::clicked, this,
                [this, field](bool checked) { settings_.*field = checked ? 1 : 0; });
        return box;
    };
    const auto addButton = [&](PreferencesControl id, const char* text) {
        auto* push = new QPushButton(QString::fromUtf8(text));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // whichever had the focus or came next instead of OK.
        push->setAutoDefault(false);
        controls_[id] = push;
        return push;
    };
    audioGrid->addWidget(addCheckBox(MonoInput, "Mono Input", &AppSettings::monoInput), 7, 2);
    audioGrid->addWidget(addCheckBox(DisableOutput, "Disable Output", &AppSettings::disableOutput),
                         8, 2);
    QPushButton* asio = addButton(AsioConfig, "ASIO Config...");
    audioGrid->addWidget(asio, 9, 2);
    // The backend is fetched at each click and not captured, because createAudioApi() replaces the
    // object when the driver changes. The conditions are tested again here since the stream may
    // have stopped after the button was enabled.
    connect(asio, &QPushButton::clicked, this, [this] {
        AudioBackend* backend = context_.audio.backend();
        if (settings_.audioDriver == kJackAudioDriver && backend != nullptr &&
            backend->isStreamRunning() && backend->hasControlPanel()) {
            backend->openControlPanel();
        }
    });
    audioGrid->setColumnStretch(0, 1);
    audioGrid->setColumnStretch(1, 1);
    audioGrid->setColumnStretch(2, 1);

    // Plain text without a validator: what was typed is parsed and range-checked at OK or Apply by
    // parseScreenRequestDelay().
    delay_ = new QLineEdit;
    delay_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    controls_[ScreenRequestDelay] = delay_;
    auto* additional = new QGroupBox(QStringLiteral("Additional Settings"));
    auto* delayRow = new QHBoxLayout(additional);
    delayRow->addWidget(caption("Screen Request Delay"));
    delayRow->addWidget(delay_);
    delayRow->addWidget(caption("ms"));
    delayRow->addStretch(1);

    QWidget* web = buildWebRemoteGroup();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    connect(addButton(Apply, "Apply"), &QPushButton::clicked, this, &PreferencesDialog::apply);
    QPushButton* ok = addButton(Ok, "OK");
    // Enter in a field therefore means OK, which applies the settings and closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::accept);
    connect(addButton(Cancel, "Cancel"), &QPushButton::clicked, this, &PreferencesDialog::reject);
    for (PreferencesControl id : {Apply, Ok, Cancel}) {
        buttons->addWidget(control(id));
    }

    auto* layout = new QGridLayout(this);
    // The link group spans the three rows of the right-hand column, and the button row below spans
    // both columns.
    layout->addWidget(communication, 0, 0, 3, 1);
    layout->addWidget(audio, 0, 1);
    layout->addWidget(additional, 1, 1);
    layout->addWidget(web, 2, 1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes through the controls in the order the dialog has always had,
    // which is the order of the table of names.
    QWidget* previous = nullptr;
    // Each id in the name table must have its control in controls_ by now, web remote group
    // included, because the pointer is used unchecked. The loop also runs after the layouts are
    // installed, since setTabOrder() needs both widgets in the same window.
    for (const auto& [id, name] : kPreferencesObjectNames) {
        QWidget* widget = control(id);
        widget->setObjectName(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

// The three ways to serve, the port and New link. The warning keeps its room
// while hidden, so the dialog does not change size under the pointer.
QWidget* PreferencesDialog::buildWebRemoteGroup() {
    using enum PreferencesControl;
    auto* group = new QGroupBox(QStringLiteral("Web remote"));
    auto* column = new QVBoxLayout(group);
    auto* modes = new QHBoxLayout;
    webModes_ = new QButtonGroup(group);
    // Entry i goes with entry i of the texts below, so the two arrays must be kept in the same
    // order and of the same length.
    const std::pair<PreferencesControl, WebRemoteMode> choices[] = {
        {WebRemoteOff, WebRemoteMode::Off},
        {WebRemoteThisComputer, WebRemoteMode::ThisComputer},
        {WebRemoteLocalNetwork, WebRemoteMode::LocalNetwork},
    };
    const char* const texts[] = {"Off", "This computer only", "Local network"};
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        auto* choice = new QRadioButton(QString::fromUtf8(texts[i]));
        controls_[choices[i].first] = choice;
        // The mode's numeric value serves as the button id. fillWebRemote() finds the button by it
        // and applyWebRemoteSettings() casts the checked id back to a mode, so no separate mapping
        // is needed.
        webModes_->addButton(choice, static_cast<int>(choices[i].second));
        modes->addWidget(choice);
    }
    modes->addStretch(1);
    column->addLayout(modes);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Port")));
    webPort_ = new QSpinBox;
    // The range keeps the value within 16 bits, so the cast in applyWebRemoteSettings() loses
    // nothing, and it leaves out port 0.
    webPort_->setRange(1, 65535);
    webPort_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    controls_[WebRemotePort] = webPort_;
    portRow->addWidget(webPort_);
    portRow->addStretch(1);
    auto* newLink = new QPushButton(QStringLiteral("New link"));
    newLink->setAutoDefault(false);
    newLink->setToolTip(
        QStringLiteral("A new secret for the link; the old link stops working "
                       "once this is applied"));
    controls_[WebRemoteNewLink] = newLink;
    connect(newLink, &QPushButton::clicked, this, &PreferencesDialog::makeNewWebLink);
    portRow->addWidget(newLink);
    column->addLayout(portRow);

    webWarning_ = new QLabel(QString::fromUtf8(kWebRemoteWarningText));
    webWarning_->setObjectName(QString::fromLatin1(kWebRemoteWarningObjectName.data(),
                                                   kWebRemoteWarningObjectName.size()));
    QSizePolicy keepsRoom = webWarning_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    webWarning_->setSizePolicy(keepsRoom);
    column->addWidget(webWarning_);
    connect(webModes_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change of mode emits the signal twice, once for the button going off and once for the
        // one going on. Reacting to the second alone makes the result independent of their order.
        if (checked) {
            webWarning_->setVisible(id == static_cast<int>(WebRemoteMode::LocalNetwork));
        }
    });
    return group;
}

void PreferencesDialog::fillWebRemote() {
    webModes_->button(static_cast<int>(webRemoteModeOf(settings_)))->setChecked(true);
    // Set directly as well, because checking a button that is already checked emits no signal and
    // would leave the warning as it was.
    webWarning_->setVisible(webRemoteModeOf(settings_) == WebRemoteMode::LocalNetwork);
    // The spin box clamps to its range, so a stored 0 is shown as 1 and becomes 1 in the settings
    // at the next OK or Apply.
    webPort_->setValue(settings_.webRemotePort);
}

// The secret is made now and taken by the settings at OK or Apply: until
// then the link in use keeps working, and Cancel keeps it.
void PreferencesDialog::makeNewWebLink() {
    try {
        // Pressing the button again replaces the secret still waiting. If making one throws, the
        // assignment does not happen and an earlier waiting secret remains.
        newWebToken_ = newWebToken();
    } catch (const std::system_error& error) {
        showBox(QMessageBox::Warning,
                QStringLiteral("No new link could be made: the system gave no random bytes."),
                QString::fromUtf8(error.what()));
    }
}

void PreferencesDialog::applyWebRemoteSettings() {
    // checkedId() is -1 while no button is checked; the stored mode is then left alone.
    const int chosen = webModes_->checkedId();
    if (chosen >= 0) {
        settings_.webRemoteMode = webRemoteModeName(static_cast<WebRemoteMode>(chosen));
    }
    // Digits typed but not yet committed, as when Enter is pressed with the cursor still in the
    // field, would otherwise not be in value().
    webPort_->interpretText();
    settings_.webRemotePort = static_cast<std::uint16_t>(webPort_->value());
    // Empty means no new link was asked for. Clearing it after use means that OK following Apply
    // leaves the secret in the settings untouched.
    if (!newWebToken_.empty()) {
        settings_.webRemoteToken = newWebToken_;
        newWebToken_.clear();
    }
    // Called last, so that mode, port and secret are all in the settings before the web remote is
    // told to take them.
    if (context_.applyWebRemote) {
        context_.applyWebRemote();
    }
}

void PreferencesDialog::fillLinkLists() {
    fill(list(PreferencesControl::Mode), kModeTexts);
    // The devices present, and the stored one even when it is not plugged in.
    std::vector<std::string> ports = context_.serialPorts;
    const std::string stored = settings_.serialPort.str();
    if (!stored.empty() && std::find(ports.begin(), ports.end(), stored) == ports.end()) {
        ports.push_back(stored);
    }
    QComboBox* port = list(PreferencesControl::Port);
    fill(port, ports);
    // The box is narrow and by-id names differ only at their end: the popup
    // is as wide as the longest name, and each name is whole in its tooltip.
    const QFontMetrics names(port->view()->font());
    // An example of the popup's width: a longest name of 300 pixels, a frame of 1, a scroll bar of
    // 16 and an average character of 7 give 300 + 2 + 16 + 14 = 332. Without the extra terms the
    // frame and scroll bar would cover the end of the name, the part that tells by-id names apart.
    int widest = 0;
    for (int index = 0; index < port->count(); ++index) {
        const QString name = port->itemText(index);
        port->setItemData(index, name, Qt::ToolTipRole);
        widest = std::max(widest, names.horizontalAdvance(name));
    }
    port->view()->setMinimumWidth(widest + 2 * port->view()->frameWidth() +
                                  port->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                  2 * names.averageCharWidth());
    fill(list(PreferencesControl::StopBits), textsOf(kStopBitsTexts));
    fill(list(PreferencesControl::DataBits), numberTexts(kFewestDataBits, kMostDataBits));
    fill(list(PreferencesControl::FlowControl), textsOf(kFlowControlTexts));
    fill(list(PreferencesControl::Parity), textsOf(kParityTexts));
    fill(list(PreferencesControl::BaudRate), kBaudRateItems);
    fill(list(PreferencesControl::SysexDeviceId), numberTexts(1, 99));

    // Selection comes after filling, since fill() ends by clearing it. A stored text that matches
    // no item shows an empty list and is not altered.
    selectIgnoringCase(list(PreferencesControl::StopBits), settings_.stopBits.view());
    selectIgnoringCase(list(PreferencesControl::Mode), settings_.mode.view());
    selectIgnoringCase(list(PreferencesControl::BaudRate), settings_.baudRate.view());
    selectIgnoringCase(list(PreferencesControl::DataBits), settings_.dataBits.view());
    selectIgnoringCase(list(PreferencesControl::FlowControl), settings_.flowControl.view());
    selectIgnoringCase(list(PreferencesControl::Parity), settings_.parity.view());
    selectIgnoringCase(list(PreferencesControl::Port), settings_.serialPort.view());
    selectIgnoringCase(list(PreferencesControl::SysexDeviceId), settings_.sysexDeviceId.view());
}

void PreferencesDialog::fillPreferences() {
    QComboBox* driver = list(PreferencesControl::DriverType);
    fill(driver, context_.driverNames);
    // The setting is a position in driverNames. With three drivers a stored 2 selects the last,
    // and a stored 3 selects nothing.
    driver->setCurrentIndex(settings_.audioDriver < driver->count() ? settings_.audioDriver : -1);
    fillAudioLists();
    fillMidiLists();
    delay_->setText(QString::number(settings_.screenRequestDelay.get()));
    fillWebRemote();
}

void PreferencesDialog::fillAudioLists() {
    // Works from the names, channels and sizes in settings_, so callers such as onDriverChosen()
    // must update those first.
    fillAudioDeviceLists();
    checkBox(PreferencesControl::DisableOutput)->setChecked(settings_.disableOutput != 0);
    checkBox(PreferencesControl::MonoInput)->setChecked(settings_.monoInput != 0);
    fill(list(PreferencesControl::IoVectorSize), kIoVectorSizes);
    fill(list(PreferencesControl::SignalVectorSize), kSignalVectorSizes);
    selectIgnoringCase(list(PreferencesControl::IoVectorSize), settings_.ioVectorSize.view());
    selectIgnoringCase(list(PreferencesControl::SignalVectorSize),
                       settings_.signalVectorSize.view());
}

void PreferencesDialog::fillAudioDeviceLists() {
    AudioSetup& audio = context_.audio;
    AudioBackend* backend = audio.backend();
    button(PreferencesControl::AsioConfig)
        ->setEnabled(backend != nullptr && backend->hasControlPanel());

    // List position p stands for device indices[p], and that device index in turn selects the name
    // and the probed information. The result is null for an empty list; otherwise it describes the
    // device shown, which is the first one when the stored name is not present.
    const auto fillDevices = [&](PreferencesControl id, const std::vector<int>& indices,
                                 std::string_view stored) {
        QComboBox* devices = list(id);
        devices->clear();
        for (int index : indices) {
            devices->addItem(QString::fromStdString(audio.audioDeviceNames()[index]));
        }
        const int position = lastExactMatchOrFirst(devices, stored);
        devices->setCurrentIndex(position);
        return position < 0 ? nullptr : audio.device(indices[static_cast<std::size_t>(position)]);
    };
    const AudioDeviceInfo* input =
        fillDevices(PreferencesControl::AudioInputDevice, audio.audioInputDeviceIndices(),
                    settings_.audioInDevice.view());
    const AudioDeviceInfo* output =
        fillDevices(PreferencesControl::AudioOutputDevice, audio.audioOutputDeviceIndices(),
                    settings_.audioOutDevice.view());

    // The first channel of a pair leaves room for the second.
    const auto fillChannels = [&](PreferencesControl firstId, PreferencesControl secondId,
                                  unsigned channels, std::uint16_t first, std::uint16_t second) {
        // With 4 channels the first list offers 1 to 3 and the second 1 to 4. With one channel the
        // first list is empty, and without a device both are.
        fill(list(firstId), numberTexts(1, static_cast<int>(channels) - 1));
        fill(list(secondId), numberTexts(1, static_cast<int>(channels)));
        // Channels count from 1 and positions from 0. With 4 channels a stored first channel 3
        // selects position 2, while a stored 4 would be position 3 of a list of three and selects
        // nothing. A stored 0 gives -1, also no selection.
        list(firstId)->setCurrentIndex(first - 1 < list(firstId)->count() ? first - 1 : -1);
        list(secondId)->setCurrentIndex(second - 1 < list(secondId)->count() ? second - 1 : -1);
    };
    fillChannels(PreferencesControl::Input1, PreferencesControl::Input2,
                 input ? input->inputChannels : 0, settings_.audioIn1, settings_.audioIn2);
    fillChannels(PreferencesControl::Output1, PreferencesControl::Output2,
                 output ? output->outputChannels : 0, settings_.audioOut1, settings_.audioOut2);

    std::vector<std::string> rates;
    // One stream runs both devices at one rate, so only rates common to both are offered, in the
    // input's order: 44100, 48000, 96000 against 48000, 44100 gives 44100, 48000. Without both
    // devices the list stays empty.
    if (input != nullptr && output != nullptr) {
        for (unsigned rate : input->sampleRates) {
            if (std::find(output->sampleRates.begin(), output->sampleRates.end(), rate) !=
                output->sampleRates.end()) {
                rates.push_back(std::to_string(rate));
            }
        }
    }
    fill(list(PreferencesControl::SamplingRate), rates);
    selectIgnoringCase(list(PreferencesControl::SamplingRate), settings_.sampleRate.view());
}

void PreferencesDialog::fillMidiLists() {
    MidiSetup& midi = context_.midi;
    for (PreferencesControl id :
         {PreferencesControl::MidiInputDevice, PreferencesControl::MidiOutputDevice,
          PreferencesControl::MidiInputChannel, PreferencesControl::MidiOutputChannel}) {
        // Cleared before the check below, so the lists are empty and not out of date when MIDI is
        // absent.
        list(id)->clear();
    }
    if (!midi.hasMidiObjects()) {
        return;
    }
    const auto fillPorts = [&](PreferencesControl id, const std::vector<std::string>& names,
                               LongText& stored) {
        QComboBox* ports = list(id);
        fill(ports, names);
        selectIgnoringCase(ports, stored.view());
        // The stored port is gone: the setting itself becomes "off" and is saved at once, without
        // waiting for OK. Position 0 then matches it, as MidiSetup lists "off" first.
        if (ports->currentIndex() < 0) {
            stored = kMidiPortOff;
            if (context_.saveSettings) {
                context_.saveSettings();
            }
            ports->setCurrentIndex(ports->count() > 0 ? 0 : -1);
        }
    };
    fillPorts(PreferencesControl::MidiInputDevice, midi.midiInputPortNames(),
              settings_.midiInDevice);
    fillPorts(PreferencesControl::MidiOutputDevice, midi.midiOutputPortNames(),
              settings_.midiOutDevice);
    std::vector<std::string> channels = numberTexts(1, 16);
    // With "all" in front, the position equals the channel number: 0 is all channels, 1 is channel
    // 1, 16 is the last. onListChosen() stores the position unchanged for the same reason.
    channels.insert(channels.begin(), "all");
    fill(list(PreferencesControl::MidiInputChannel), channels);
    fill(list(PreferencesControl::MidiOutputChannel), channels);
    const auto selectChannel = [&](PreferencesControl id, int position) {
        list(id)->setCurrentIndex(position < list(id)->count() ? position : -1);
    };
    selectChannel(PreferencesControl::MidiInputChannel, settings_.midiInChannel.get());
    selectChannel(PreferencesControl::MidiOutputChannel, settings_.midiOutChannel.get());
}

void PreferencesDialog::onListChosen(PreferencesControl id, int position) {
    QComboBox* chosen = list(id);
    const std::string text = selectedText(chosen);
    switch (id) {
        case PreferencesControl::Mode:
            // The link choices here only change the settings; the link itself sees them when
            // applyLinkSettings() runs.
            settings_.mode = text;
            break;
        case PreferencesControl::StopBits:
            settings_.stopBits = text;
            break;
        case PreferencesControl::DataBits:
            settings_.dataBits = text;
            break;
        case PreferencesControl::BaudRate:
            settings_.baudRate = text;
            break;
        case PreferencesControl::Parity:
            settings_.parity = text;
            break;
        case PreferencesControl::FlowControl:
            settings_.flowControl = text;
            break;
        case PreferencesControl::SysexDeviceId:
            settings_.sysexDeviceId = text;
            break;
        case PreferencesControl::DriverType:
            onDriverChosen(position);
            break;
        case PreferencesControl::AudioInputDevice:
            settings_.audioInDevice = text;
            // The old channels may not exist on the new device, so the pair returns to 1 and 2.
            // Name and channels must be stored before the refill, which reads them to choose the
            // selections and works out the common sampling rates anew.
            settings_.audioIn1 = 1;
            settings_.audioIn2 = 2;
            fillAudioDeviceLists();
            break;
        case PreferencesControl::AudioOutputDevice:
            settings_.audioOutDevice = text;
            settings_.audioOut1 = 1;
            settings_.audioOut2 = 2;
            fillAudioDeviceLists();
            break;
        case PreferencesControl::IoVectorSize:
        case PreferencesControl::SignalVectorSize:
            onVectorSizeChosen();
            break;
        case PreferencesControl::SamplingRate:
            settings_.sampleRate = text;
            break;
        // The second channel always follows the first.
        case PreferencesControl::Input1:
            // Position 2 is channel 3, so the pair becomes 3 and 4 and the second list moves to
            // position 3. The first list stops one short of the channel count, so the second
            // channel exists.
            settings_.audioIn1 = static_cast<std::uint16_t>(position + 1);
            settings_.audioIn2 = static_cast<std::uint16_t>(position + 2);
            list(PreferencesControl::Input2)->setCurrentIndex(settings_.audioIn2 - 1);
            break;
        case PreferencesControl::Input2:
            // The user's pick is undone by putting the selection back to the stored channel; the
            // second list only displays what the first one decided.
            list(PreferencesControl::Input2)->setCurrentIndex(settings_.audioIn2 - 1);
            break;
        case PreferencesControl::Output1:
            settings_.audioOut1 = static_cast<std::uint16_t>(position + 1);
            settings_.audioOut2 = static_cast<std::uint16_t>(position + 2);
            list(PreferencesControl::Output2)->setCurrentIndex(settings_.audioOut2 - 1);
            break;
        case PreferencesControl::Output2:
            list(PreferencesControl::Output2)->setCurrentIndex(settings_.audioOut2 - 1);
            break;
        case PreferencesControl::MidiInputDevice:
            settings_.midiInDevice = text;
            // Takes effect at once, unlike the serial choices: the port is reopened by the name
            // just stored. This is why reject() has to reopen ports as well as restore names.
            context_.midi.selectMidiInput();
            break;
        case PreferencesControl::MidiOutputDevice:
            settings_.midiOutDevice = text;
            context_.midi.selectMidiOutput();
            break;
        case PreferencesControl::MidiInputChannel:
            settings_.midiInChannel = static_cast<std::uint16_t>(position);
            break;
        case PreferencesControl::MidiOutputChannel:
            settings_.midiOutChannel = static_cast<std::uint16_t>(position);
            break;
        // The Port list is read by OK and Apply.
        default:
            break;
    }
}

void PreferencesDialog::onDriverChosen(int position) {
    // Picking the current driver again must not go further, since createAudioApi() closes the
    // stream that is running.
    if (position < 0 || position == settings_.audioDriver) {
        return;
    }
    AudioSetup& audio = context_.audio;
    // The order matters: createAudioApi() reads the driver from the settings, the device list
    // comes from the new API, and the names and channels have to be stored before fillAudioLists()
    // shows them. A side without devices keeps its stored name. Starting a stream is left to
    // restartAudio().
    settings_.audioDriver = static_cast<std::uint16_t>(position);
    audio.createAudioApi();
    audio.listAudioDevices();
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
    QComboBox* ioList = list(PreferencesControl::IoVectorSize);
    QComboBox* signalList = list(PreferencesControl::SignalVectorSize);
    const std::string io =
        ioList->currentIndex() < 0 ? settings_.ioVectorSize.str() : selectedText(ioList);
    const std::string signal = signalList->currentIndex() < 0 ? settings_.signalVectorSize.str()
                                                              : selectedText(signalList);
    settings_.ioVectorSize = io;
    // A buffer of 64 with a block of 128 stores block 16 and blanks the block list; at the next
    // call that blank list is read as the stored 16. A buffer of 256 with a block of 64, or of 64
    // with 64, is kept as chosen.
    if (audioNumber(io) < audioNumber(signal)) {
        settings_.signalVectorSize = kSmallestSignalVectorSize;
        signalList->setCurrentIndex(-1);
    } else {
        settings_.signalVectorSize = signal;
    }
}

bool PreferencesDialog::parseScreenRequestDelay() {
    // The qualified name reaches the free function, which this method's own name would otherwise
    // hide. Text it refuses leaves the stored delay as it was, and the false result lets the
    // caller tell the user.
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
    QComboBox* port = list(PreferencesControl::Port);
    const QString typed = port->currentText().trimmed();
    if (typed.isEmpty()) {
        return;
    }
    // findText() matches whole names with case by default. A listed port is thus accepted even
    // while unplugged, and other text has to pass the device check.
    if (port->findText(typed) >= 0 || couldBeSerialPort(typed.toStdString())) {
        settings_.serialPort = typed.toStdString();
        return;
    }
    const QString kept = QString::fromStdString(settings_.serialPort.str());
    showBox(QMessageBox::Warning,
            QStringLiteral("\"%1\" is not a serial device; the port stays %2.")
                .arg(typed, kept.isEmpty() ? QStringLiteral("unset") : kept));
    // Replaces the refused text in the box, so a second Apply does not meet the same text again.
    selectIgnoringCase(port, settings_.serialPort.view());
}

void PreferencesDialog::applyLinkSettings() {
    // A bad delay is reported but does not stop the rest: the old delay stays and the link is
    // still set up.
    if (!parseScreenRequestDelay()) {
        showBox(QMessageBox::Critical, QString::fromUtf8(kInvalidScreenRequestDelay),
                QString::fromStdString(screenRequestDelayRangeText()));
    }
    const LinkMode mode = linkModeFromSetting(settings_.mode.view());
    // Without a recognised mode the link is left exactly as it is.
    if (mode == LinkMode::None) {
        return;
    }
    if (context_.setLinkMode) {
        context_.setLinkMode(mode);
    }
    // The port box is read in serial mode only, and before the link is opened, because opening has
    // to find the new name in the settings. After a refused name it is the kept port that is
    // opened.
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
    applyWebRemoteSettings();
    // Restarted without comparing, so Apply can also be used to start the stream again with the
    // same settings; accept() restarts only on a difference.
    context_.audio.restartAudio();
}

void PreferencesDialog::accept() {
    restoreHotkeys();
    applyLinkSettings();
    applyWebRemoteSettings();
    // After an Apply the stream may already run with these settings, and a needless restart would
    // interrupt the sound.
    if (!(settings_ == context_.audio.runningAudioSettings())) {
        context_.audio.restartAudio();
    }
    QDialog::accept();
}

// Also the window's close button and Escape. List choices of the link stay in
// the settings; audio and MIDI choices go back to what they were, and the
// MIDI ports are reopened by the restored names so that the open ports match
// the settings again.
void PreferencesDialog::reject() {
    restoreHotkeys();
    QDialog::reject();
    // Worked out before the settings are overwritten, since afterwards the comparison with the
    // snapshot would find no difference and the ports would not be reopened.
    const bool midiChanged = !midiSettingsUnchanged(settings_, atOpen_);
    if (audioSettingsUnchanged(settings_, atOpen_) && !midiChanged) {
        return;
    }
    // The snapshot replaces the whole settings object, so values that must outlive it are saved
    // here and put back after the assignment. The hot-key value is read after the hold was
    // released, so the current state wins over the one stored while the dialog held the keys.
    const std::uint8_t hotkeys = settings_.hotkeysEnabled.get();
    // What an Apply gave the web remote is in effect: the settings keep it.
    const AppSettings applied = settings_;
    settings_ = atOpen_;
    settings_.hotkeysEnabled = hotkeys;
    settings_.webRemoteMode = applied.webRemoteMode;
    settings_.webRemotePort = applied.webRemotePort;
    settings_.webRemoteToken = applied.webRemoteToken;
    AudioSetup& audio = context_.audio;
    // Needs the restored settings in place, as the API, the device indices and the stream are each
    // derived from them, in this order. It runs for a change of MIDI alone too.
    audio.createAudioApi();
    audio.listAudioDevices();
    audio.restartAudio();
    if (midiChanged) {
        context_.midi.selectMidiInput();
        context_.midi.selectMidiOutput();
    }
}

}  // namespace tessivane
