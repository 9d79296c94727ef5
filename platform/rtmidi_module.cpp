// The MIDI module's entry: the RtMidi objects, made inside the module so that
// the program itself never links RtMidi, ALSA or JACK.
#include <exception>
#include <string>
#include <type_traits>

#include "platform/backend_entry_points.h"
#include "platform/debug_trace.h"
#include "platform/rtmidi_ports.h"

extern "C" [[gnu::visibility("default")]] void tessivane_open_midi_clients(
    const char* inputClientName, const char* outputClientName, tessivane::MidiClients* clients) {
    static_assert(
        std::is_same_v<decltype(&tessivane_open_midi_clients), tessivane::OpenMidiClientsEntry>);
    try {
        *clients = tessivane::openRtMidiClients(inputClientName, outputClientName);
    } catch (const std::exception& error) {
        tessivane::debugTrace(std::string("MIDI: ") + error.what());
    }
}
