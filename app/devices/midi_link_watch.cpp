#include "app/devices/midi_link_watch.h"

#include <algorithm>
#include <vector>

#include "controller/link_mode.h"

namespace tessivane {

namespace {

bool isPresent(MidiPorts* ports, const LongText& storedName) {
    if (ports == nullptr || storedName == kMidiPortOff) {
        return true;  // nothing to wait for
    }
    const std::vector<std::string> names = ports->portNames();
    return std::find(names.begin(), names.end(), storedName.view()) != names.end();
}

}  // namespace

MidiLinkWatch::MidiLinkWatch(MidiSetup& midi, const AppSettings& settings, Link link)
    : midi_(midi), settings_(settings), link_(std::move(link)) {
    timer_.setInterval(kMidiLookAgainMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { lookAgain(); });
}

std::optional<std::string> MidiLinkWatch::missingPort() const {
    if (!isPresent(midi_.input(), settings_.midiInDevice)) {
        return settings_.midiInDevice.str();
    }
    if (!isPresent(midi_.output(), settings_.midiOutDevice)) {
        return settings_.midiOutDevice.str();
    }
    return std::nullopt;
}

void MidiLinkWatch::answerOverdue() {
    if (isWaiting()) {
        return;
    }
    if (const auto missing = missingPort()) {
        if (link_.away) {
            link_.away(*missing);
        }
        timer_.start();
    }
}

// The stored names are opened again as they are; neither becomes "off" here,
// since both have just been seen.
void MidiLinkWatch::lookAgain() {
    if (linkModeFromSetting(settings_.mode.view()) != LinkMode::Sysex) {
        timer_.stop();  // the user moved the link elsewhere: nothing to wait for
        if (link_.back) {
            link_.back();
        }
        return;
    }
    if (missingPort()) {
        return;
    }
    timer_.stop();
    midi_.selectMidiInput();
    midi_.selectMidiOutput();
    if (link_.back) {
        link_.back();
    }
}

}  // namespace tessivane
