// The MIDI input and output on RtMidi: the system's default MIDI API, or JACK
// where the default cannot start (there is no ALSA sequencer on many machines).
#pragma once

#include <string>

#include "platform/midi_ports.h"

namespace tessivane {

inline constexpr const char* kRtMidiInputClientName = "RtMidi Input Client";
inline constexpr const char* kRtMidiOutputClientName = "RtMidi Output Client";
inline constexpr unsigned kMidiInputQueueSize = 100;

// Either object is absent when no MIDI API would start for it; the library has
// printed why, and the program runs on without it. The input delivers System
// Exclusive messages and drops timing and active sensing.
MidiClients openRtMidiClients(const std::string& inputClientName = kRtMidiInputClientName,
                              const std::string& outputClientName = kRtMidiOutputClientName);

}  // namespace tessivane
