// Picks screen dumps out of the serial byte stream as it arrives and cuts the
// stream into the transfers the traffic log reports. It does no I/O and keeps
// no clock: the serial worker hands it what it reads and tells it when the
// line has gone quiet, so every rule here can be driven byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/messages.h"

namespace tessivane {

// Why the reader ended a transfer.
enum class TransferEnd {
    Dump,      // the transfer's last kDumpLength bytes are a whole dump
    LetGo,     // bytes that can be part of no dump, let go while the line streamed on
    LineQuiet  // the line went quiet with these bytes held
};

struct StreamTransfer {
    TransferEnd end = TransferEnd::LineQuiet;
    // Every byte of the transfer in the order received: what the traffic log shows.
    std::vector<std::uint8_t> bytes;

    // For a Dump, its bytes from the header on (kDumpLength - kDumpStartBytes of
    // them, at least kDumpPayloadMinimum) as a view into `bytes`; valid while
    // `bytes` is left unchanged. Empty for the other ends.
    std::span<const std::uint8_t> dumpPayload() const;

    // A quiet line after a transfer of a short reply's length: the unit could
    // not serve the screen request, and a fresh one usually gets the screen.
    bool isShortReply() const;
};

class DumpStreamReader {
  public:
    // Held bytes never exceed this, whatever the line sends without a pause.
    static constexpr std::size_t kHeldLimit = 2 * kDumpLength;

    // Takes bytes as read from the line. Returns the transfers they ended, in
    // the order received: each dump as soon as its F7 is here, with every byte
    // since the previous transfer before it, and any bytes let go to keep
    // within kHeldLimit. Bytes after a dump are held for the next call.
    std::vector<StreamTransfer> receive(std::span<const std::uint8_t> bytes);

    // The line has been quiet for the caller's pause: every byte held is one
    // finished transfer. Nothing when nothing was held.
    std::optional<StreamTransfer> lineQuiet();

    // How much of a dump has come since the first dump start of the transfer
    // held: 1..99, and 0 while no dump start has come.
    int dumpPercent() const;

    std::size_t heldBytes() const { return held_.size(); }

  private:
    void findDumps(std::vector<StreamTransfer>& transfers);
    StreamTransfer takeFront(std::size_t count, TransferEnd end);
    StreamTransfer letGoOfGarbage();

    std::vector<std::uint8_t> held_;
    // The earliest dump start that may still be a whole dump.
    std::optional<std::size_t> candidate_;
    // Every position before this has been looked at: no start, or one ruled out.
    std::size_t searched_ = 0;
    std::optional<std::size_t> firstStart_;
};

}  // namespace tessivane
