// What the program looks up in its back-end modules: one entry each, by a
// name with C linkage, so that the lookup needs no mangled names.
#pragma once

#include "platform/audio_backend.h"
#include "platform/midi_ports.h"

namespace tessivane {

inline constexpr const char* kMidiModuleFile = "tessivane-midi.so";
inline constexpr const char* kOpenMidiClientsEntry = "tessivane_open_midi_clients";
// Fills `clients` with the two MIDI objects of the named clients; either is
// left absent when no MIDI system starts for it.
using OpenMidiClientsEntry = void (*)(const char* inputClientName, const char* outputClientName,
                                      MidiClients* clients);

inline constexpr const char* kAudioModuleFile = "tessivane-audio.so";
inline constexpr const char* kMakeAudioBackendEntry = "tessivane_make_audio_backend";
// A new backend of driver choice `driverIndex`, owned by the caller; never null.
using MakeAudioBackendEntry = AudioBackend* (*)(int driverIndex);

}  // namespace tessivane
