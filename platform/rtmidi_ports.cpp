#include "platform/rtmidi_ports.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <mutex>
#include <string>

#include "platform/debug_trace.h"
#include "platform/sound_library_messages.h"

namespace tessivane {

namespace {

// RtMidi's own printMessage writes to stderr; a missing MIDI system is no
// news for the user, who sees it in Preferences.
void traceMidiError(const RtMidiError& error) {
    debugTrace("MIDI: " + error.getMessage());
}

// One object of `api`, or nothing when that MIDI system will not start.
template <class Client, class... Args>
std::unique_ptr<Client> createClient(RtMidi::Api api, const Args&... args) {
    try {
        return std::make_unique<Client>(api, args...);
    } catch (const RtMidiError& error) {
        traceMidiError(error);
    }
    return nullptr;
}

// RtMidi's JACK objects come into being without a server and then knock on
// its door again at every call. One client of our own asks once; it finds
// PipeWire's JACK as well as a JACK server, which has a socket to look for.
bool jackServerAnswers() {
    jack_client_t* client = jack_client_open("tessivane-probe", JackNoStartServer, nullptr);
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

// RtMidi prints the failure of its ALSA object on stderr as it is made, before
// an error handler could be given to it: the sequencer is asked first, with
// alsa-lib's own complaints going to the trace.
bool alsaSequencerOpens() {
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

unsigned portCountOf(RtMidi& midi) {
    try {
        return midi.getPortCount();
    } catch (const RtMidiError& error) {
        traceMidiError(error);
    }
    return 0;
}

// RtMidi's own choice opens every API it has for every object. Here each MIDI
// system is asked once, on the input: ALSA where the machine has a sequencer
// (there is none on many machines), else JACK. As with RtMidi's choice, a
// system with ports wins over one without. The output follows the input.
struct ChosenInput {
    std::unique_ptr<RtMidiIn> in;
    RtMidi::Api api = RtMidi::UNSPECIFIED;
};

ChosenInput chooseMidiSystem(const std::string& clientName) {
    ChosenInput chosen;
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        if ((api == RtMidi::LINUX_ALSA && !alsaSequencerOpens()) ||
            (api == RtMidi::UNIX_JACK && !jackServerAnswers())) {
            continue;
        }
        auto in = createClient<RtMidiIn>(api, clientName, kMidiInputQueueSize);
        if (!in) {
            continue;
        }
        const bool hasPorts = portCountOf(*in) > 0;
        if (!chosen.in || hasPorts) {
            chosen = {std::move(in), api};
        }
        if (hasPorts) {
            break;
        }
    }
    return chosen;
}

std::vector<std::string> portNamesOf(RtMidi& midi) {
    std::vector<std::string> names;
    try {
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            names.push_back(midi.getPortName(i));
        }
    } catch (const RtMidiError& error) {
        traceMidiError(error);
    }
    return names;
}

bool openPortOf(RtMidi& midi, unsigned index, const std::string& portName) {
    try {
        midi.openPort(index, portName);
    } catch (const RtMidiError& error) {
        traceMidiError(error);
        return false;
    }
    return midi.isPortOpen();
}

bool openVirtualPortOf(RtMidi& midi, const std::string& portName) {
    try {
        midi.openVirtualPort(portName);
    } catch (const RtMidiError& error) {
        traceMidiError(error);
        return false;
    }
    return true;
}

class RtMidiInput final : public MidiInput {
  public:
    // The library may start its thread as soon as the client exists, and
    // hands it this object through memory of its own that no checker sees:
    // so the object is whole before the client is made, and the thread's
    // start orders the two. Nothing when no client can be made.
    static std::unique_ptr<RtMidiInput> create(const std::string& clientName, RtMidi::Api& api) {
        auto input = std::unique_ptr<RtMidiInput>(new RtMidiInput);
        ChosenInput chosen = chooseMidiSystem(clientName);
        if (!chosen.in) {
            return nullptr;
        }
        input->in_ = std::move(chosen.in);
        api = chosen.api;
        input->in_->setCallback(&RtMidiInput::deliver, input.get());
        input->in_->ignoreTypes(false, true, true);
        return input;
    }
    ~RtMidiInput() override {
        setHandler({});
        in_.reset();  // ends the library's thread while this object is whole
    }
    RtMidiInput(const RtMidiInput&) = delete;
    RtMidiInput& operator=(const RtMidiInput&) = delete;

    std::vector<std::string> portNames() override { return portNamesOf(*in_); }
    void closePort() override { in_->closePort(); }
    bool openPort(unsigned index, const std::string& portName) override {
        return openPortOf(*in_, index, portName);
    }
    bool openVirtualPort(const std::string& portName) override {
        return openVirtualPortOf(*in_, portName);
    }

    // RtMidi's own cancelCallback does not wait for a call in progress, so the
    // library keeps calling deliver() and the handler is swapped under the
    // lock that every call holds.
    void setHandler(Handler handler) override {
        std::lock_guard lock(handlerMutex_);
        handler_ = std::move(handler);
    }

  private:
    RtMidiInput() = default;

    static void deliver(double timeStamp, std::vector<unsigned char>* message, void* self) {
        auto* input = static_cast<RtMidiInput*>(self);
        std::lock_guard lock(input->handlerMutex_);
        if (!input->handler_ || message == nullptr) {
            return;
        }
        // Nothing may unwind into the library's C thread.
        try {
            input->handler_(timeStamp, message->data(), message->size());
        } catch (...) {
            std::fputs("MIDI input handler failed\n", stderr);
        }
    }

    std::mutex handlerMutex_;
    Handler handler_;  // guarded by handlerMutex_
    std::unique_ptr<RtMidiIn> in_;
};

// Several threads send (key messages, screen requests, the MIDI thru) and the
// library's JACK output is a single-writer ring buffer: one lock for all.
class RtMidiOutput final : public MidiOutput {
  public:
    explicit RtMidiOutput(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}

    std::vector<std::string> portNames() override {
        std::lock_guard lock(mutex_);
        return portNamesOf(*out_);
    }
    void closePort() override {
        std::lock_guard lock(mutex_);
        virtualPortOpen_ = false;
        out_->closePort();
    }
    bool openPort(unsigned index, const std::string& portName) override {
        std::lock_guard lock(mutex_);
        return openPortOf(*out_, index, portName);
    }
    bool openVirtualPort(const std::string& portName) override {
        std::lock_guard lock(mutex_);
        virtualPortOpen_ = openVirtualPortOf(*out_, portName);
        return virtualPortOpen_;
    }
    void sendMessage(const std::uint8_t* bytes, std::size_t size) override {
        std::lock_guard lock(mutex_);
        if (size == 0 || !(out_->isPortOpen() || virtualPortOpen_)) {
            return;
        }
        try {
            out_->sendMessage(bytes, size);
        } catch (const RtMidiError& error) {
            error.printMessage();
        }
    }

  private:
    std::mutex mutex_;
    std::unique_ptr<RtMidiOut> out_;  // guarded by mutex_
    bool virtualPortOpen_ = false;    // guarded by mutex_; isPortOpen() ignores such ports
};

}  // namespace

MidiClients openRtMidiClients(const std::string& inputClientName,
                              const std::string& outputClientName) {
    sendSoundLibraryMessagesToTrace();
    MidiClients clients;
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    clients.input = RtMidiInput::create(inputClientName, api);
    if (!clients.input) {
        // The systems' own messages, traced as they came, say why each failed.
        debugTrace(
            "MIDI unavailable: no ALSA sequencer could be opened and no JACK server answers");
        return clients;  // no MIDI system started: the output would find none either
    }
    if (auto out = createClient<RtMidiOut>(api, outputClientName)) {
        clients.output = std::make_unique<RtMidiOutput>(std::move(out));
    }
    return clients;
}

}  // namespace tessivane
