// The MIDI input and output on RtMidi: ALSA where the machine has a sequencer,
// else JACK (or PipeWire's JACK); a system with ports wins over one without.
#pragma once

#include <string>

#include "platform/midi_ports.h"

namespace tessivane {

inline constexpr unsigned kMidiInputQueueSize = 100;

// Either object is absent when no MIDI API would start for it; the library has
// printed why, and the program runs on without it. The input delivers System
// Exclusive messages and drops timing and active sensing.
MidiClients openRtMidiClients(const std::string& inputClientName = kRtMidiInputClientName,
                              const std::string& outputClientName = kRtMidiOutputClientName);

}  // namespace tessivane
