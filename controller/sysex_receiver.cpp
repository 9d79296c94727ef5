#include "controller/sysex_receiver.h"

#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "platform/debug_trace.h"
#include "protocol/messages.h"
#include "protocol/midi_channel.h"

namespace tessivane {

namespace {
constexpr std::size_t kLongestShortMessage = 3;
constexpr std::size_t kShortestSysexPiece = 8;
}  // namespace

SysexReceiver::SysexReceiver(const AppSettings& settings, MessageBox& messageBox, Trace trace)
    : settings_(settings), messageBox_(messageBox), trace_(std::move(trace)) {
    if (!trace_) {
        trace_ = debugTrace;
    }
    collected_.reserve(kDumpLength);
}

void SysexReceiver::receive(const std::uint8_t* bytes, std::size_t size) {
    try {
        receiveUnguarded(bytes, size);
    } catch (const std::exception& error) {
        trace_(std::string("MIDI input: ") + error.what());
        messageBox_.show(kAppCaption, std::string(kUnexpectedMidiDataError) +
                                          "\nthe MIDI input: " + error.what());
    } catch (...) {
        messageBox_.show(kAppCaption, std::string(kUnexpectedMidiDataError) +
                                          "\nthe MIDI input: an unknown error");
    }
}

void SysexReceiver::receiveUnguarded(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0 || bytes == nullptr) {
        return;
    }
    // Channel messages belong to the MIDI thru; anything longer is the unit's traffic.
    if (size > kLongestShortMessage) {
        transfers_.add({bytes, size}, [this](std::span<const std::uint8_t> transfer) {
            if (MidiInputTarget* target = target_.load(std::memory_order_acquire)) {
                target->sysexTransferReceived(transfer);
            }
        });
    }
    if (size <= kLongestShortMessage) {
        receiveShortMessage(bytes, size);
    } else if (size < kShortestSysexPiece) {
        char line[64];
        std::snprintf(line, sizeof line, "NOT EXPECTING %d midi callback msg len\n",
                      static_cast<int>(size));
        trace_(line);
    } else {
        receiveSysexPiece(bytes, size);
    }
}

void SysexReceiver::receiveShortMessage(const std::uint8_t* bytes, std::size_t size) {
    if (!passesInputChannel(bytes[0], settings_.midiInChannel.get())) {
        return;
    }
    ShortMidiMessage message;
    std::copy(bytes, bytes + size, message.bytes.begin());
    message.size = size;
    if (MidiInputTarget* target = target_.load(std::memory_order_acquire)) {
        target->midiMessageReceived(message);
    }
}

// The unit's own MIDI interface sends a dump in pieces, the first starting it
// and the last ending in F7. JACK (and RtMidi joining what JACK splits) hands a
// dump over whole instead: one piece that both starts and ends it. Both are
// dumps, so a start piece is followed by the same completeness check as the
// last piece of a split one.
//
// RtMidi also joins an unfinished System Exclusive message (a dump whose end
// was lost) to the next one, so a piece may hold a broken dump followed by a
// whole one. A dump's data bytes are all below 80 hex, so an F0 inside a piece
// can only be a start: collection begins afresh at the last start in the piece.
void SysexReceiver::receiveSysexPiece(const std::uint8_t* bytes, std::size_t size) {
    const std::span<const std::uint8_t> piece(bytes, size);
    if (const auto start = findLastDumpStart(piece)) {
        collected_.clear();
        append(bytes + *start, size - *start);
        decodeIfWholeDump();
        return;
    }
    if (collected_.empty()) {
        return;  // not part of a dump we saw start
    }
    append(bytes, size);
    if (piece.back() == kSysexEnd) {
        decodeIfWholeDump();
    }
}

// The input is another device's word and is never trusted to end: a piece
// that would take the collection past one dump's length means it can no
// longer become a dump, so it is abandoned and pieces are dropped until the
// next dump start. The buffer never holds more than one dump.
void SysexReceiver::append(const std::uint8_t* bytes, std::size_t size) {
    if (size > kDumpLength - collected_.size()) {
        collected_.clear();
        return;
    }
    collected_.insert(collected_.end(), bytes, bytes + size);
}

// A decoded dump stays collected until the next start; since nothing more can
// be appended to it, it is decoded only once.
void SysexReceiver::decodeIfWholeDump() {
    if (collected_.size() != kDumpLength || collected_.back() != kSysexEnd) {
        return;
    }
    if (MidiInputTarget* target = target_.load(std::memory_order_acquire)) {
        target->decodeScreenDump(collected_.data() + kDumpStartBytes);
    }
}

}  // namespace tessivane
