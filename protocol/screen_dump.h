// The screen dump's payload: a nibble-coded header (width, height, size) and a
// 1920-byte one-bit LCD bitmap, most significant bit leftmost, 1 = white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessivane {

inline constexpr std::uint32_t kLcdWidth = 240;
inline constexpr std::uint32_t kLcdHeight = 64;
inline constexpr std::size_t kDumpBitmapBytes = 1920;
inline constexpr std::size_t kDumpHeaderNibbles = 24;

struct DumpHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t size = 0;
};

// A one-bit image as the unit sends it: rows padded to whole 16-bit words.
struct MonoBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;  // kDumpBitmapBytes long when decoded from a dump

    static std::size_t bytesPerRow(std::uint32_t width) { return (width + 15u) / 16u * 2u; }
    bool isWhite(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t byte = bytes[y * bytesPerRow(width) + x / 8];
        return ((byte >> (7 - x % 8)) & 1u) != 0;
    }
};

DumpHeader decodeDumpHeader(const std::uint8_t* payload);

// A header the decoder can use: size 1920, width and height above 0, and the
// padded rows fitting into the 1920 bytes.
bool isUsableHeader(const DumpHeader& header);

// Decodes the payload from the header on (at least kDumpPayloadMinimum bytes
// readable). Nothing when the header is not usable.
std::optional<MonoBitmap> decodeDumpPayload(const std::uint8_t* payload);

// A whole 3872-byte dump as the unit sends it, for the simulated unit and tests.
// `bitmap.bytes` is padded or cut to 1920 bytes; `sizeField` lets tests send a wrong size.
std::vector<std::uint8_t> buildScreenDump(const MonoBitmap& bitmap,
                                          std::uint32_t sizeField = kDumpBitmapBytes,
                                          std::uint8_t deviceByte = 0x00);

}  // namespace tessivane
