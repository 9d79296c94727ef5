#include "protocol/dump_stream_reader.h"

#include <algorithm>
#include <cassert>

#include "protocol/traffic_meaning.h"

namespace tessivane {

namespace {
constexpr std::size_t kPayloadLength = kDumpLength - kDumpStartBytes;
static_assert(kPayloadLength >= kDumpPayloadMinimum);

// Positions below this, in the first `limit` bytes, can be told to be a dump
// start or not; a start needs its code byte there as well.
std::size_t decidableBelow(std::size_t limit) {
    return limit >= kDumpStartBytes ? limit - (kDumpStartBytes - 1) : 0;
}

// The first dump start at or after `from` whose start bytes lie within the
// first `limit` bytes.
std::optional<std::size_t> startWithin(std::span<const std::uint8_t> bytes, std::size_t from,
                                       std::size_t limit) {
    if (from >= limit) {
        return std::nullopt;
    }
    const auto start = findFirstDumpStart(bytes.first(limit).subspan(from));
    return start ? std::optional(from + *start) : std::nullopt;
}
}  // namespace

std::span<const std::uint8_t> StreamTransfer::dumpPayload() const {
    if (end != TransferEnd::Dump || bytes.size() < kDumpLength) {
        return {};
    }
    return std::span(bytes).last(kPayloadLength);
}

bool StreamTransfer::isShortReply() const {
    return end == TransferEnd::LineQuiet && isShortReplyLength(bytes.size());
}

// The bytes go in no faster than there is room, so a caller reading a large
// block at once is held to the same limit as one reading byte by byte.
std::vector<StreamTransfer> DumpStreamReader::receive(std::span<const std::uint8_t> bytes) {
    std::vector<StreamTransfer> transfers;
    while (!bytes.empty()) {
        if (held_.size() == kHeldLimit) {
            transfers.push_back(letGoOfGarbage());
        }
        const auto piece = bytes.first(std::min(bytes.size(), kHeldLimit - held_.size()));
        held_.insert(held_.end(), piece.begin(), piece.end());
        bytes = bytes.subspan(piece.size());
        findDumps(transfers);
    }
    return transfers;
}

std::optional<StreamTransfer> DumpStreamReader::lineQuiet() {
    if (held_.empty()) {
        return std::nullopt;
    }
    return takeFront(held_.size(), TransferEnd::LineQuiet);
}

int DumpStreamReader::dumpPercent() const {
    if (!firstStart_) {
        return 0;
    }
    const std::size_t percent = (held_.size() - *firstStart_) * 100 / kDumpLength;
    return static_cast<int>(std::clamp<std::size_t>(percent, 1, 99));
}

// A whole dump is kDumpLength bytes from its start, the last of them F7, with
// no other start among them. The unit sends only nibbles after a start, so a
// second start means it began afresh and the first dump was cut short; the
// traffic log counts dumps the same way. A candidate is settled as soon as its
// last byte is here, so a dump never waits for the line to go quiet. Each
// position is looked at once, bar the few at the end of a broken candidate,
// so a hostile line costs one pass.
void DumpStreamReader::findDumps(std::vector<StreamTransfer>& transfers) {
    for (;;) {
        if (!candidate_) {
            candidate_ = startWithin(held_, searched_, held_.size());
            if (!candidate_) {
                searched_ = std::max(searched_, decidableBelow(held_.size()));
                return;
            }
            searched_ = *candidate_ + 1;
            if (!firstStart_) {
                firstStart_ = candidate_;
            }
        }
        const std::size_t end = *candidate_ + kDumpLength;
        const std::size_t window = std::min(end, held_.size());
        if (const auto later = startWithin(held_, searched_, window)) {
            candidate_ = later;
            searched_ = *later + 1;
            continue;
        }
        searched_ = std::max(searched_, decidableBelow(window));
        if (held_.size() < end) {
            return;
        }
        if (held_[end - 1] == kSysexEnd) {
            transfers.push_back(takeFront(end, TransferEnd::Dump));
            continue;
        }
        // Not a dump. The window held no other start, so the search goes on
        // from its last few bytes: a start there whose code byte lies past the
        // window's end was not yet in view.
        candidate_.reset();
    }
}

// Whatever goes to a transfer leaves the front of the held bytes; a start
// left behind, if any, is the candidate, which is then the first start of the
// transfer now begun.
StreamTransfer DumpStreamReader::takeFront(std::size_t count, TransferEnd end) {
    const auto cut = held_.begin() + static_cast<std::ptrdiff_t>(count);
    StreamTransfer transfer{end, std::vector<std::uint8_t>(held_.begin(), cut)};
    held_.erase(held_.begin(), cut);
    candidate_ =
        candidate_ && *candidate_ >= count ? std::optional(*candidate_ - count) : std::nullopt;
    searched_ = searched_ > count ? searched_ - count : 0;
    firstStart_ = candidate_;
    return transfer;
}

// Everything before the candidate, or before the searched mark when there is
// none, has been ruled out as part of a dump. A candidate still open is less
// than kDumpLength from the end (its last byte would have settled it), and
// without one only the last few, undecided bytes stay, so full held bytes
// always have garbage to give up and a dump that can still be whole is kept.
StreamTransfer DumpStreamReader::letGoOfGarbage() {
    const std::size_t garbage = candidate_ ? *candidate_ : searched_;
    assert(garbage > 0);
    return takeFront(garbage, TransferEnd::LetGo);
}

}  // namespace tessivane
