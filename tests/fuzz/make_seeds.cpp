// Writes the binary seeds of the link and decoder targets with the protocol's
// own dump encoder: make_fuzz_seeds CORPUS_FOLDER (tests/fuzz/corpus). The
// text seeds (INI files, HTTP answers) are kept as written by hand.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace tessivane;

// The left side is taken by value, so a dump used in several seeds stays unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A screen with something on every row: diagonal stripes.
Bytes goodDump() {
    MonoBitmap bitmap{kLcdWidth, kLcdHeight, Bytes(kDumpBitmapBytes)};
    for (std::size_t i = 0; i < bitmap.bytes.size(); ++i) {
        // The byte values run 81, 40, 20 and so on to 01 hex, then repeat, so no byte of the
        // bitmap is zero.
        bitmap.bytes[i] = static_cast<std::uint8_t>(0x81u >> (i % 8));
    }
    return buildScreenDump(bitmap);
}

Bytes wrongSizeDump() {
    return buildScreenDump(MonoBitmap{kLcdWidth, kLcdHeight, {}}, kDumpBitmapBytes - 1);
}

// What the unit sends when it cannot serve a request.
Bytes shortReply() {
    // Parentheses matter here: braces would make a vector of two bytes, not 35 bytes of 01.
    Bytes reply(35, 0x01);
    reply.front() = kSysexStart;
    reply.back() = kSysexEnd;
    return reply;
}

void write(const std::filesystem::path& folder, const char* name, const Bytes& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    using fuzz::piecesHeader;
    const Bytes dump = goodDump();

    // These seeds start with a lengths header because the serial target passes its input through
    // splitIntoPieces; without one, the first data byte would be taken as the count.
    const auto serial = corpus / "serial_receive";
    write(serial, "dump-one-read", piecesHeader({}) + dump);
    write(serial, "dump-in-reads-of-1000", piecesHeader({1000}) + dump);
    write(serial, "dump-in-odd-reads", piecesHeader({1, 4, 35, 600}) + dump);
    write(serial, "short-reply", piecesHeader({}) + shortReply());
    // The first piece of 512 holds the 100 garbage bytes and the first 412 bytes of a dump, so the
    // dump's start lies in the middle of a piece.
    write(serial, "garbage-then-two-dumps", piecesHeader({512}) + Bytes(100, 0x42) + dump + dump);
    write(serial, "wrong-size-dump", piecesHeader({2048}) + wrongSizeDump());

    const auto sysex = corpus / "sysex_receive";
    write(sysex, "dump-whole", piecesHeader({}) + dump);
    write(sysex, "dump-in-pieces-of-1024", piecesHeader({1024}) + dump);
    // The length 3 makes the note-on a piece of its own; the dump then follows in pieces of 1024
    // and 3 bytes in turn.
    write(sysex, "note-on-then-dump", piecesHeader({3, 1024}) + Bytes{0x90, 0x40, 0x7F} + dump);
    // The first 5000 bytes span the join after byte 2000, so the cut dump and the start of the
    // whole one arrive in the same piece.
    write(sysex, "broken-dump-joined-to-whole",
          piecesHeader({5000}) + Bytes(dump.begin(), dump.begin() + 2000) + dump);

    // The decoder target reads its input as it stands, so a lengths header here would only shift
    // the bytes.
    const auto decoder = corpus / "screen_dump";
    write(decoder, "dump", dump);
    // Without the start bytes, the payload lies at offset 0, where the target decodes any input
    // that is long enough.
    write(decoder, "payload", Bytes(dump.begin() + kDumpStartBytes, dump.end()));
    write(decoder, "wrong-size-dump", wrongSizeDump());
    return 0;
}
