// The MIDI link's return. RtMidi keeps a port open after the port it was
// joined to has gone (a JACK client quit, a USB interface pulled), and says
// nothing; so when a screen request over MIDI goes unanswered, the stored
// ports are looked for. One that is missing puts the controller's link away
// and the port lists are looked at once a second, only while it is missing,
// until both names are back; then the ports are opened again by name.
// GUI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QTimer>

#include "app/devices/midi_setup.h"
#include "controller/app_settings.h"

namespace tessivane {

inline constexpr int kMidiLookAgainMs = 1000;

class MidiLinkWatch {
  public:
    struct Link {
        std::function<void(const std::string& missingPort)> away;
        std::function<void()> back;
    };
    MidiLinkWatch(MidiSetup& midi, const AppSettings& settings, Link link);

    // A screen request over MIDI has gone unanswered.
    void answerOverdue();
    // One look at the port lists while a port is missing: the timer's work.
    void lookAgain();
    bool isWaiting() const { return timer_.isActive(); }

  private:
    // The stored input or output name that no present port carries.
    std::optional<std::string> missingPort() const;

    MidiSetup& midi_;
    const AppSettings& settings_;
    Link link_;
    QTimer timer_;
};

}  // namespace tessivane
