// The MIDI objects and the audio backends as the window program makes them:
// through its back-end modules, loaded on first use. A module that will not
// load (its library missing) is a MIDI system or an audio API that cannot
// start: the program runs on without it.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_backend.h"
#include "platform/midi_ports.h"

namespace tessivane {

MidiClients openLoadedMidiClients(const std::string& inputClientName,
                                  const std::string& outputClientName);

// Never null; without the module, a backend with no devices.
std::unique_ptr<AudioBackend> makeLoadedAudioBackend(int driverIndex);

}  // namespace tessivane
