// The Preferences dialog: the link to the unit, the serial parameters, the
// SysEx device id, the screen request delay, and the audio and MIDI devices.
// Most lists write their choice into the settings at once; the link is
// (re)applied by OK and Apply only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "app/audio_setup.h"
#include "app/hot_key_suspension.h"
#include "app/midi_setup.h"
#include "controller/app_settings.h"
#include "controller/link_mode.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tessivane {

// The controls' ids; each control's objectName is "pref" followed by its id.
enum PreferencesControl : int {
    kPrefOk = 1,
    kPrefCancel = 2,
    kPrefDriverType = 40008,
    kPrefAudioInputDevice = 40009,
    kPrefAudioOutputDevice = 40010,
    kPrefIoVectorSize = 40011,
    kPrefSignalVectorSize = 40012,
    kPrefSamplingRate = 40013,
    kPrefInput1 = 40014,
    kPrefInput2 = 40015,
    kPrefOutput2 = 40016,
    kPrefOutput1 = 40017,
    kPrefMidiInputDevice = 40018,
    kPrefMidiOutputDevice = 40019,
    kPrefMidiInputChannel = 40020,
    kPrefMidiOutputChannel = 40021,
    kPrefAsioConfig = 40022,
    kPrefMonoInput = 40023,
    kPrefApply = 40024,
    kPrefDisableOutput = 40025,
    kPrefMode = 40028,
    kPrefPort = 40029,
    kPrefStopBits = 40030,
    kPrefBaudRate = 40031,
    kPrefDataBits = 40032,
    kPrefParity = 40033,
    kPrefFlowControl = 40034,
    kPrefSysexDeviceId = 40035,
    kPrefScreenRequestDelay = 40052,
};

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
};

class PreferencesDialog : public QDialog {
  public:
    explicit PreferencesDialog(PreferencesContext context, QWidget* parent = nullptr);

    QComboBox* list(int id) const;
    QCheckBox* checkBox(int id) const;
    QPushButton* button(int id) const;
    QLineEdit* delayField() const { return delay_; }
    const AppSettings& settingsAtDialogOpen() const { return atOpen_; }

    // Apply: the link and the audio stream from the settings; the dialog stays.
    void apply();
    void accept() override;
    void reject() override;

  private:
    void buildControls();
    void fillLinkLists();
    void fillPreferences();
    void fillAudioLists();
    void fillAudioDeviceLists();
    void fillMidiLists();
    void applyLinkSettings();
    void applyPortText();
    bool parseScreenRequestDelay();
    void onListChosen(int id, int position);
    void onDriverChosen(int position);
    void onVectorSizeChosen();
    void restoreHotkeys();

    PreferencesContext context_;
    AppSettings& settings_;
    AppSettings atOpen_;
    HotKeySuspension::Hold hotKeyHold_;
    std::map<int, QWidget*> controls_;
    QLineEdit* delay_ = nullptr;
};

}  // namespace tessivane
