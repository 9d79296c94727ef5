/*
 * Cuts a flat fuzz input into pieces, builds the header that steers the cutting, and gives targets
 * an aborting check and real files to read. For up to seven lengths in range, splitIntoPieces
 * reads back what piecesHeader wrote. The pieces are views into the caller's input, which must
 * outlive them. Temporary files share one folder per process, and a failed write aborts through
 * the same check.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/scratch_folder.h"

namespace tessivane::fuzz {

namespace {
constexpr std::size_t kLengthBytes = 2;
constexpr std::size_t kMostLengths = 7;

}  // namespace

Chunked splitIntoPieces(const std::uint8_t* input, std::size_t size) {
    Chunked result;
    if (size == 0) {
        return result;
    }
    const std::size_t wanted = input[0] & kMostLengths;
    std::vector<std::size_t> lengths;
    std::size_t at = 1;
    // A header cut short gives fewer lengths than asked for; a single byte left over counts as
    // data.
    while (lengths.size() < wanted && at + kLengthBytes <= size) {
        // The added 1 rules out a zero length, which would keep the loop below from advancing: E7
        // 03 is 999, so 1000.
        lengths.push_back(std::size_t{input[at]} + (std::size_t{input[at + 1]} << 8) + 1);
        at += kLengthBytes;
    }
    result.data = std::span<const std::uint8_t>(input + at, size - at);
    std::size_t offset = 0;
    for (std::size_t turn = 0; offset < result.data.size(); ++turn) {
        const std::size_t left = result.data.size() - offset;
        const std::size_t length =
            lengths.empty() ? left : std::min(left, lengths[turn % lengths.size()]);
        result.pieces.push_back(result.data.subspan(offset, length));
        offset += length;
    }
    return result;
}

std::vector<std::uint8_t> piecesHeader(const std::vector<std::size_t>& lengths) {
    std::vector<std::uint8_t> header{static_cast<std::uint8_t>(lengths.size() & kMostLengths)};
    for (std::size_t i = 0; i < lengths.size() && i < kMostLengths; ++i) {
        const std::size_t stored = lengths[i] - 1;
        header.push_back(static_cast<std::uint8_t>(stored & 0xFF));
        header.push_back(static_cast<std::uint8_t>((stored >> 8) & 0xFF));
    }
    return header;
}

void check(bool holds, std::string_view what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()),
                     what.data());
        std::abort();
    }
}

const std::filesystem::path& processTempFolder() {
    static const testing::ScratchFolder folder("tessivane-fuzz");
    return folder.path();
}

std::filesystem::path writeTempFile(std::string_view name, const std::uint8_t* data,
                                    std::size_t size) {
    const std::filesystem::path path = processTempFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late write error shows in the stream state checked next.
    out.close();
    check(out.good(), "the input could not be written to the temporary folder");
    return path;
}

}  // namespace tessivane::fuzz
