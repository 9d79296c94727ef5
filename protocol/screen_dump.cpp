/*
 * Converts between the nibble-coded dump and a one-bit bitmap. Decoding takes a pointer to the
 * header, just past the five start bytes, and unpacks pixels only once the header has passed its
 * check. Building writes the same layout back, with the start bytes and F7 around it.
 */
#include "protocol/screen_dump.h"

#include "protocol/messages.h"

namespace tessivane {

namespace {
std::uint8_t nibblePair(const std::uint8_t* pair) {
    // High nibble first: 0x0A, 0x05 gives 0xA5. Values above 0x0F are not rejected; the mask keeps
    // the low eight bits.
    return static_cast<std::uint8_t>((pair[0] * 16 + pair[1]) & 0xFF);
}

std::uint32_t bigEndianNumber(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void appendNibbles(std::vector<std::uint8_t>& out, std::uint8_t byte) {
    out.push_back(byte >> 4);
    out.push_back(byte & 0xF);
}

void appendNumber(std::vector<std::uint8_t>& out, std::uint32_t number) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        appendNibbles(out, static_cast<std::uint8_t>(number >> shift));
    }
}
}  // namespace

DumpHeader decodeDumpHeader(const std::uint8_t* payload) {
    std::uint8_t header[12];
    for (int i = 0; i < 12; ++i) {
        // 24 nibbles become 12 bytes, then three numbers; a width of 240 arrives as six zeros, 0F,
        // 00.
        header[i] = nibblePair(payload + 2 * i);
    }
    return {bigEndianNumber(header), bigEndianNumber(header + 4), bigEndianNumber(header + 8)};
}

bool isUsableHeader(const DumpHeader& header) {
    if (header.size != kDumpBitmapBytes || header.width == 0 || header.height == 0) {
        return false;
    }
    // 64-bit arithmetic: width and height come from the wire and may be huge.
    const std::uint64_t rowBytes = (std::uint64_t{header.width} + 15) / 16 * 2;
    // A width of 240 makes 30-byte rows, so 64 of them fill the 1920 bytes exactly; 241 needs
    // 32-byte rows and allows only 60.
    return rowBytes * header.height <= kDumpBitmapBytes;
}

std::optional<MonoBitmap> decodeDumpPayload(const std::uint8_t* payload) {
    const DumpHeader header = decodeDumpHeader(payload);
    if (!isUsableHeader(header)) {
        return std::nullopt;
    }
    // The buffer has the full size even when the picture needs less, so the loop below copies any
    // unused tail too.
    MonoBitmap bitmap{header.width, header.height, std::vector<std::uint8_t>(kDumpBitmapBytes)};
    const std::uint8_t* pairs = payload + kDumpHeaderNibbles;
    for (std::size_t i = 0; i < kDumpBitmapBytes; ++i) {
        bitmap.bytes[i] = nibblePair(pairs + 2 * i);
    }
    return bitmap;
}

std::vector<std::uint8_t> buildScreenDump(const MonoBitmap& bitmap, std::uint32_t sizeField,
                                          std::uint8_t deviceByte) {
    std::vector<std::uint8_t> dump{kSysexStart, kEventideId, kProductByte, deviceByte,
                                   kScreenDumpCode};
    // 5 start bytes, 24 header nibbles, 3840 bitmap nibbles, 2 trailing nibbles and F7 add up to
    // 3872.
    dump.reserve(kDumpLength);
    appendNumber(dump, bitmap.width);
    appendNumber(dump, bitmap.height);
    appendNumber(dump, sizeField);
    for (std::size_t i = 0; i < kDumpBitmapBytes; ++i) {
        appendNibbles(dump, i < bitmap.bytes.size() ? bitmap.bytes[i] : 0);
    }
    appendNibbles(dump, 0);  // the trailing byte the unit sends and nobody reads
    dump.push_back(kSysexEnd);
    return dump;
}

}  // namespace tessivane
