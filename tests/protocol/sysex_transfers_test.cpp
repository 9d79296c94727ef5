/*
 * Feeds pieces of MIDI input to SysexTransfers and checks where it cuts them into transfers. An F0
 * at the front of a piece closes what is held, an F7 at its back completes the transfer, and the
 * held length is capped. Sizes are compared, not contents.
 */
#include "protocol/sysex_transfers.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `size` must be at least 1 when either flag is set, because front() and back() of an empty vector
// are undefined.
Bytes piece(std::size_t size, bool starts, bool ends) {
    Bytes bytes(size, 0x05);
    if (starts) {
        bytes.front() = kSysexStart;
    }
    if (ends) {
        bytes.back() = kSysexEnd;
    }
    return bytes;
}

// The sizes of the transfers handed on after each piece, in order.
std::vector<std::size_t> transfersOf(const std::vector<Bytes>& pieces) {
    // One object takes all the pieces, since a transfer left open by one piece is carried over to
    // the next. What is still open at the end never reaches `sizes`.
    SysexTransfers transfers;
    std::vector<std::size_t> sizes;
    for (const Bytes& p : pieces) {
        transfers.add(p, [&](std::span<const std::uint8_t> t) { sizes.push_back(t.size()); });
    }
    return sizes;
}

TEST(SysexTransfers, PiecesJoinUntilTheirEnd) {
    // One byte more than may be held, for a piece that is too long even when nothing is open.
    const std::size_t tooLong = SysexTransfers::kLongestHeld + 1;
    const struct {
        const char* name;
        std::vector<Bytes> pieces;
        std::vector<std::size_t> transfers;
    } cases[] = {
        {"a dump in the MIDI input's pieces",
         {piece(1024, true, false), piece(1024, false, false), piece(1024, false, false),
          piece(800, false, true)},
         {3872}},
        {"a whole message in one piece", {piece(3872, true, true)}, {3872}},
        {"a start ends what was open",
         {piece(1024, true, false), piece(20, true, true)},
         {1024, 20}},
        {"stray pieces before a start are a transfer of their own",
         {piece(100, false, false), piece(30, true, true)},
         {100, 30}},
        {"a message never ended waits", {piece(1024, true, false)}, {}},
        {"growth past the limit hands on what is held",
         {piece(SysexTransfers::kLongestHeld, true, false), piece(10, false, true)},
         {SysexTransfers::kLongestHeld, 10}},
        {"one piece past the limit goes on its own", {piece(tooLong, false, false)}, {tooLong}},
        {"an empty piece is nothing", {Bytes{}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transfersOf(c.pieces), c.transfers) << c.name;
    }
}

}  // namespace
}  // namespace tessivane
