// The MIDI input handler: passes short messages on by the input channel and
// collects System Exclusive pieces into screen dumps. It runs on the worker of
// the MIDI input's hand-over (never on the MIDI library's own thread), one
// call at a time, and is the only user of its buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "controller/app_settings.h"
#include "controller/midi_input_target.h"
#include "platform/message_box.h"
#include "protocol/sysex_transfers.h"

namespace tessivane {

inline constexpr const char* kUnexpectedMidiDataError = "Unexpected MIDI Data Error";

class SysexReceiver {
  public:
    using Trace = std::function<void(std::string_view)>;

    // `trace` takes the developer's lines (debugTrace when empty).
    SysexReceiver(const AppSettings& settings, MessageBox& messageBox, Trace trace = {});

    // Where messages and dumps go; without a target they are dropped. The
    // handler is installed before the controller exists and removed before it
    // is destroyed, so the target is set once it exists and cleared only after
    // the handler is gone: no call can reach a target being destroyed.
    void setTarget(MidiInputTarget* target) { target_.store(target, std::memory_order_release); }

    // One message or System Exclusive piece from the MIDI input.
    void receive(const std::uint8_t* bytes, std::size_t size);

    // The collection so far; for tests, on the receiving thread.
    std::size_t collectedSize() const { return collected_.size(); }

  private:
    void receiveUnguarded(const std::uint8_t* bytes, std::size_t size);
    void receiveShortMessage(const std::uint8_t* bytes, std::size_t size);
    void receiveSysexPiece(const std::uint8_t* bytes, std::size_t size);
    void append(const std::uint8_t* bytes, std::size_t size);
    void decodeIfWholeDump();

    const AppSettings& settings_;
    MessageBox& messageBox_;
    Trace trace_;
    std::atomic<MidiInputTarget*> target_{nullptr};
    std::vector<std::uint8_t> collected_;
    SysexTransfers transfers_;
};

}  // namespace tessivane
