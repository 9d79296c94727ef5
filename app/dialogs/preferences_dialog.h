// The Preferences dialog: the link to the unit, the serial parameters, the
// SysEx device id, the screen request delay, the audio and MIDI devices, and
// the web remote. Most lists write their choice into the settings at once;
// the link is (re)applied by OK and Apply only. The web remote's choices stay
// in the dialog until OK or Apply stores and applies them: Cancel leaves the
// web remote, and its link, as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QDialog>

#include "app/devices/audio_setup.h"
#include "app/devices/midi_setup.h"
#include "app/dialogs/control_names.h"
#include "controller/app_settings.h"
#include "controller/link_mode.h"
#include "hotkeys/hot_key_suspension.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tessivane {

// The dialog's controls, in the order Tab visits them.
enum class PreferencesControl {
    Mode,
    Port,
    StopBits,
    DataBits,
    BaudRate,
    Parity,
    FlowControl,
    SysexDeviceId,
    MidiInputDevice,
    MidiOutputDevice,
    MidiInputChannel,
    MidiOutputChannel,
    DriverType,
    AudioInputDevice,
    AudioOutputDevice,
    IoVectorSize,
    SignalVectorSize,
    SamplingRate,
    Input1,
    Input2,
    Output1,
    Output2,
    MonoInput,
    DisableOutput,
    AsioConfig,
    Apply,
    Ok,
    Cancel,
    ScreenRequestDelay,
    WebRemoteOff,
    WebRemoteThisComputer,
    WebRemoteLocalNetwork,
    WebRemotePort,
    WebRemoteNewLink,
};

// The objectNames stay as they always were: scripts and tests find controls by them.
inline constexpr std::pair<PreferencesControl, std::string_view> kPreferencesObjectNames[] = {
    {PreferencesControl::Mode, "pref40028"},
    {PreferencesControl::Port, "pref40029"},
    {PreferencesControl::StopBits, "pref40030"},
    {PreferencesControl::DataBits, "pref40032"},
    {PreferencesControl::BaudRate, "pref40031"},
    {PreferencesControl::Parity, "pref40033"},
    {PreferencesControl::FlowControl, "pref40034"},
    {PreferencesControl::SysexDeviceId, "pref40035"},
    {PreferencesControl::MidiInputDevice, "pref40018"},
    {PreferencesControl::MidiOutputDevice, "pref40019"},
    {PreferencesControl::MidiInputChannel, "pref40020"},
    {PreferencesControl::MidiOutputChannel, "pref40021"},
    {PreferencesControl::DriverType, "pref40008"},
    {PreferencesControl::AudioInputDevice, "pref40009"},
    {PreferencesControl::AudioOutputDevice, "pref40010"},
    {PreferencesControl::IoVectorSize, "pref40011"},
    {PreferencesControl::SignalVectorSize, "pref40012"},
    {PreferencesControl::SamplingRate, "pref40013"},
    {PreferencesControl::Input1, "pref40014"},
    {PreferencesControl::Input2, "pref40015"},
    {PreferencesControl::Output1, "pref40017"},
    {PreferencesControl::Output2, "pref40016"},
    {PreferencesControl::MonoInput, "pref40023"},
    {PreferencesControl::DisableOutput, "pref40025"},
    {PreferencesControl::AsioConfig, "pref40022"},
    {PreferencesControl::Apply, "pref40024"},
    {PreferencesControl::Ok, "pref1"},
    {PreferencesControl::Cancel, "pref2"},
    {PreferencesControl::ScreenRequestDelay, "pref40052"},
    {PreferencesControl::WebRemoteOff, "pref40053"},
    {PreferencesControl::WebRemoteThisComputer, "pref40054"},
    {PreferencesControl::WebRemoteLocalNetwork, "pref40055"},
    {PreferencesControl::WebRemotePort, "pref40056"},
    {PreferencesControl::WebRemoteNewLink, "pref40057"},
};
// The warning under "Local network", shown only while it is chosen.
inline constexpr std::string_view kWebRemoteWarningObjectName = "pref40058";
inline constexpr const char* kWebRemoteWarningText =
    "Anyone on the network who has the link can press keys on the unit.";

constexpr std::string_view objectNameOf(PreferencesControl control) {
    return objectNameIn(kPreferencesObjectNames, control);
}

// What the dialog works on; all of it outlives the dialog.
struct PreferencesContext {
    PreferencesContext(AppSettings& liveSettings, AudioSetup& audioSetup, MidiSetup& midiSetup,
                       HotKeySuspension& hotKeySuspension)
        : settings(liveSettings), audio(audioSetup), midi(midiSetup), hotKeys(hotKeySuspension) {}

    AppSettings& settings;
    AudioSetup& audio;
    MidiSetup& midi;
    // Held from opening until the dialog closes, through any Apply.
    HotKeySuspension& hotKeys;
    std::vector<std::string> driverNames;  // the Driver Type list, by driver index
    std::vector<std::string> serialPorts;  // the devices the Port list offers; a path may be typed
    std::function<void(LinkMode)> setLinkMode;
    std::function<void()> openSerialLink;  // with the settings; reports its own failures
    std::function<void()> saveSettings;    // writes settings.ini
    // Puts the settings' web remote into effect; it reports its own failures.
    std::function<void()> applyWebRemote;
};

class PreferencesDialog : public QDialog {
  public:
    explicit PreferencesDialog(PreferencesContext context, QWidget* parent = nullptr);

    QComboBox* list(PreferencesControl control) const;
    QCheckBox* checkBox(PreferencesControl control) const;
    QPushButton* button(PreferencesControl control) const;
    QLineEdit* delayField() const { return delay_; }
    QRadioButton* radioButton(PreferencesControl control) const;
    QSpinBox* webRemotePortField() const { return webPort_; }
    QLabel* webRemoteWarning() const { return webWarning_; }
    const AppSettings& settingsAtDialogOpen() const { return atOpen_; }

    // Apply: the link and the audio stream from the settings; the dialog stays.
    void apply();
    void accept() override;
    void reject() override;

  private:
    void buildControls();
    QWidget* buildWebRemoteGroup();
    void fillWebRemote();
    void applyWebRemoteSettings();
    void makeNewWebLink();
    QWidget* control(PreferencesControl control) const;
    void fillLinkLists();
    void fillPreferences();
    void fillAudioLists();
    void fillAudioDeviceLists();
    void fillMidiLists();
    void applyLinkSettings();
    void applyPortText();
    bool parseScreenRequestDelay();
    void onListChosen(PreferencesControl control, int position);
    void onDriverChosen(int position);
    void onVectorSizeChosen();
    void restoreHotkeys();

    PreferencesContext context_;
    AppSettings& settings_;
    AppSettings atOpen_;
    HotKeySuspension::Hold hotKeyHold_;
    std::map<PreferencesControl, QWidget*> controls_;
    QLineEdit* delay_ = nullptr;
    QButtonGroup* webModes_ = nullptr;  // ids: WebRemoteMode
    QSpinBox* webPort_ = nullptr;
    QLabel* webWarning_ = nullptr;
    // Made by New link; the settings take it at OK or Apply.
    std::string newWebToken_;
};

}  // namespace tessivane
