// Short messages from the MIDI input go on to the MIDI output, as a plug's
// standalone host does with the MIDI it receives; System Exclusive transfers
// go to the traffic log.
#include "controller/tessivane_controller.h"
#include "protocol/midi_channel.h"

namespace tessivane {

void TessivaneController::midiMessageReceived(const ShortMidiMessage& message) {
    if (midiOut_ == nullptr || message.size == 0) {
        return;
    }
    std::array<std::uint8_t, 3> bytes = message.bytes;
    bytes[0] = statusForOutputChannel(bytes[0], settings_.midiOutChannel.get());
    midiOut_->sendMessage(bytes.data(), message.size);
}

void TessivaneController::sysexTransferReceived(std::span<const std::uint8_t> transfer) {
    traffic_.received(transfer, TransferLink::Sysex);
}

}  // namespace tessivane
