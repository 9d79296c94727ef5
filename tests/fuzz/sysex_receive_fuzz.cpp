// The MIDI input callback on pieces of System Exclusive (and short messages)
// cut from the input. The receiver must hand the decoder only a whole dump
// with the payload readable to its end, pass on only short messages, and
// decode a single whole dump that arrives in pieces of System Exclusive size.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "controller/midi_input_target.h"
#include "controller/sysex_receiver.h"
#include "protocol/messages.h"
#include "protocol/midi_channel.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fakes.h"

namespace tessivane::fuzz {
namespace {

// Sizes below this are short messages or dropped as no System Exclusive.
constexpr std::size_t kShortestSysexPiece = 8;
constexpr std::uint16_t kChannelChoices = 18;  // 0 (all) to 16, and one that no message has

class RecordingTarget : public MidiInputTarget {
  public:
    void midiMessageReceived(const ShortMidiMessage& message) override {
        check(message.size >= 1 && message.size <= message.bytes.size(),
              "a short message of impossible size was passed on");
        ++messages;
    }
    // Touches every byte the decoder may read, so that a payload shorter than
    // promised is an out-of-bounds read under AddressSanitizer.
    void decodeScreenDump(const std::uint8_t* payload) override {
        payloads.emplace_back(payload, payload + kDumpLength - kDumpStartBytes);
        check(payloads.back().back() == kSysexEnd, "a dump without its F7 was decoded");
    }
    std::size_t messages = 0;
    std::vector<std::vector<std::uint8_t>> payloads;
};

bool isLoneWholeDump(std::span<const std::uint8_t> data) {
    return data.size() == kDumpLength && findFirstDumpStart(data) == 0 &&
           findLastDumpStart(data) == 0 && data.back() == kSysexEnd;
}

}  // namespace
}  // namespace tessivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    const fuzz::Chunked chunked = fuzz::splitIntoPieces(input, size);

    AppSettings settings;
    settings.midiInChannel = static_cast<std::uint16_t>(size % fuzz::kChannelChoices);
    testing::EventLog log;
    testing::RecordingMessageBox messageBox{log};
    fuzz::RecordingTarget target;
    SysexReceiver receiver(settings, messageBox, [](std::string_view) {});
    receiver.setTarget(&target);

    bool allSysexSized = true;
    for (const auto& piece : chunked.pieces) {
        // A copy of exactly the piece's size, so that reading past it is caught.
        std::vector<std::uint8_t> copy(piece.begin(), piece.end());
        receiver.receive(copy.data(), copy.size());
        fuzz::check(receiver.collectedSize() <= kDumpLength, "the collection grew past one dump");
        allSysexSized = allSysexSized && piece.size() >= fuzz::kShortestSysexPiece;
    }

    if (allSysexSized && fuzz::isLoneWholeDump(chunked.data)) {
        fuzz::check(target.payloads.size() == 1, "a lone whole dump was not decoded exactly once");
        fuzz::check(
            std::memcmp(target.payloads.front().data(), chunked.data.data() + kDumpStartBytes,
                        kDumpLength - kDumpStartBytes) == 0,
            "the decoded payload is not the dump's");
    }
    return 0;
}
