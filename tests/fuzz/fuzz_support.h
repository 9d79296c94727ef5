// What the fuzz targets share: splitting one input into the pieces a link
// delivers, a check that stops the run when a promise is broken, and a
// private folder for the readers that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tessivane::fuzz {

// The input's first byte says how many piece lengths follow (its low three
// bits), each two bytes, least significant first, standing for 1 to 65536.
// The rest is the data, cut into pieces of those lengths in turn; without
// lengths it is one piece. The same data thus reaches a receiver in every
// chunking the fuzzer tries, and the seeds stay readable as "header + bytes".
struct Chunked {
    std::span<const std::uint8_t> data;
    std::vector<std::span<const std::uint8_t>> pieces;
};
Chunked splitIntoPieces(const std::uint8_t* input, std::size_t size);

// The header that makes `lengths` the piece lengths (at most 7 of them).
std::vector<std::uint8_t> piecesHeader(const std::vector<std::size_t>& lengths);

// A broken promise is a finding: the message goes to stderr and the process
// aborts, which libFuzzer and the replay test both report with the input.
void check(bool holds, std::string_view what);

// A folder of this process's own, removed when the process ends.
const std::filesystem::path& processTempFolder();

// Writes the bytes to `name` in the process's folder and returns its path.
std::filesystem::path writeTempFile(std::string_view name, const std::uint8_t* data,
                                    std::size_t size);

}  // namespace tessivane::fuzz
