// The MIDI side of the device set-up: the input and output objects, their
// port lists with "off" first, and the ports named in the settings. Runs on
// the GUI thread; the input handler runs on the MIDI library's thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "controller/app_settings.h"
#include "platform/midi_ports.h"

namespace tessivane {

inline constexpr const char* kMidiPortOff = "off";
inline constexpr const char* kMidiInputPortName = "RtMidi Input";
inline constexpr const char* kMidiOutputPortName = "RtMidi Output";

// The controller's way to the MIDI output, there before the output is: MIDI
// opens on first use, which may come after the controller exists. Sends
// nothing until then, as the output sends nothing without an open port.
class MidiOutputWay final : public SysexOut, public MidiMessageOut {
  public:
    void attach(MidiOutput* output) { output_.store(output); }
    void sendSysex(const std::uint8_t* data, std::size_t size) override {
        if (MidiOutput* output = output_.load()) {
            output->sendSysex(data, size);
        }
    }
    void sendMessage(const std::uint8_t* bytes, std::size_t size) override {
        if (MidiOutput* output = output_.load()) {
            output->sendMessage(bytes, size);
        }
    }

  private:
    std::atomic<MidiOutput*> output_{nullptr};
};

class MidiSetup {
  public:
    // `saveSettings` writes settings.ini; it runs when a stored port name is
    // no longer present and has been replaced by "off".
    MidiSetup(AppSettings& settings, std::function<void()> saveSettings);
    ~MidiSetup();
    MidiSetup(const MidiSetup&) = delete;
    MidiSetup& operator=(const MidiSetup&) = delete;

    // Takes over the objects it has not got yet (either may be absent; one it
    // has stays, since the controller may be sending through it) and installs
    // the input handler on a new input. False when either object is absent.
    bool openMidiClients(MidiClients clients, MidiInput::Handler handler);
    // "off" followed by the names of the ports present now, for each side.
    // Nothing changes while an object is absent.
    void listMidiPorts();
    // Opens the port named by midiInDevice (midiOutDevice): closes the open
    // one, then opens the first port of that exact name; "off" opens none.
    // A name that is not present becomes "off" and is saved. False without
    // the object.
    bool selectMidiInput();
    bool selectMidiOutput();
    // Shutdown: removes the input handler, then closes the input and the
    // output port. The objects stay until the set-up is destroyed.
    void closePorts();

    bool hasMidiObjects() const { return input_ && output_; }
    MidiInput* input() const { return input_.get(); }
    MidiOutput* output() const { return output_.get(); }
    const std::vector<std::string>& midiInputPortNames() const { return inputPortNames_; }
    const std::vector<std::string>& midiOutputPortNames() const { return outputPortNames_; }
    // The output as the controller sends to it, whether or not it exists yet.
    MidiOutputWay& outputWay() { return outputWay_; }

  private:
    bool selectPort(MidiPorts* ports, LongText& storedName, const char* localName);

    AppSettings& settings_;
    std::function<void()> saveSettings_;
    std::unique_ptr<MidiInput> input_;
    std::unique_ptr<MidiOutput> output_;
    MidiOutputWay outputWay_;  // refers to output_ once it exists
    std::vector<std::string> inputPortNames_;
    std::vector<std::string> outputPortNames_;
};

// The MIDI fields the Preferences dialog compares on Cancel.
bool midiSettingsUnchanged(const AppSettings& now, const AppSettings& atDialogOpen);

}  // namespace tessivane
