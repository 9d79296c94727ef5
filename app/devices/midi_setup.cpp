/*
 * Owns the MIDI input and output and joins them to the ports named in the settings.
 * openMidiClients() supplies the objects; until then selecting a port returns false. Both
 * directions share selectPort(), which looks the name up among the ports present at that moment,
 * not in the lists kept by listMidiPorts().
 */
#include "app/devices/midi_setup.h"

#include <algorithm>

namespace tessivane {

namespace {

std::vector<std::string> namesWithOffFirst(MidiPorts& ports) {
    std::vector<std::string> names{kMidiPortOff};
    for (std::string& name : ports.portNames()) {
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

MidiSetup::MidiSetup(AppSettings& settings, std::function<void()> saveSettings)
    : settings_(settings), saveSettings_(std::move(saveSettings)) {}

MidiSetup::~MidiSetup() {
    // Cleared first, so that later sends through outputWay_ find no output instead of one being
    // destroyed.
    outputWay_.attach(nullptr);
    closePorts();
}

bool MidiSetup::openMidiClients(MidiClients clients, MidiInput::Handler handler) {
    // When an input already exists, the handler passed in is dropped and the old one stays.
    if (!input_ && clients.input) {
        input_ = std::move(clients.input);
        input_->setHandler(std::move(handler));
    }
    if (!output_ && clients.output) {
        output_ = std::move(clients.output);
        outputWay_.attach(output_.get());
    }
    return hasMidiObjects();
}

void MidiSetup::listMidiPorts() {
    if (!hasMidiObjects()) {
        return;
    }
    inputPortNames_ = namesWithOffFirst(*input_);
    outputPortNames_ = namesWithOffFirst(*output_);
}

bool MidiSetup::selectMidiInput() {
    return selectPort(input_.get(), settings_.midiInDevice, kMidiInputPortName);
}

bool MidiSetup::selectMidiOutput() {
    return selectPort(output_.get(), settings_.midiOutDevice, kMidiOutputPortName);
}

bool MidiSetup::selectPort(MidiPorts* ports, LongText& storedName, const char* localName) {
    if (ports == nullptr) {
        return false;
    }
    unsigned portNumber = 0;  // 0: off; otherwise the port's position + 1
    if (storedName != kMidiPortOff) {
        const std::vector<std::string> names = ports->portNames();
        const auto found = std::find(names.begin(), names.end(), storedName.view());
        if (found != names.end()) {
            // A name found at position 2 gives 3, and openPort() below gets 2 again; the shift
            // leaves 0 free for "off".
            portNumber = static_cast<unsigned>(found - names.begin()) + 1;
        } else {
            // Changes the setting itself, so a port that returns later is not reopened by its old
            // name.
            storedName = kMidiPortOff;
            if (saveSettings_) {
                saveSettings_();
            }
        }
    }
    // Runs for "off" as well, which is how choosing "off" disconnects.
    ports->closePort();
    if (portNumber > 0) {
        ports->openPort(portNumber - 1, localName);
    }
    return true;
}

void MidiSetup::closePorts() {
    if (input_) {
        // The handler goes before the port closes, so closing happens with no handler installed.
        input_->setHandler({});
        input_->closePort();
    }
    if (output_) {
        output_->closePort();
    }
}

bool midiSettingsUnchanged(const AppSettings& now, const AppSettings& atDialogOpen) {
    return now.midiInDevice == atDialogOpen.midiInDevice &&
           now.midiOutDevice == atDialogOpen.midiOutDevice &&
           now.midiInChannel == atDialogOpen.midiInChannel &&
           now.midiOutChannel == atDialogOpen.midiOutChannel;
}

}  // namespace tessivane
