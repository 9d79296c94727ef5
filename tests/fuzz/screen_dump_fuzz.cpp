// The dump decoder on any bytes: the dump-start search over the whole input,
// and the header and payload decoders over a payload once it is long enough.
// A payload that decodes is encoded again by the protocol's own encoder and
// must decode to the same bitmap.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/fuzz/fuzz_support.h"

namespace tessivane::fuzz {
namespace {

void checkStartSearch(std::span<const std::uint8_t> bytes) {
    const auto first = findFirstDumpStart(bytes);
    const auto last = findLastDumpStart(bytes);
    check(first.has_value() == last.has_value(), "only one of the searches found a start");
    if (!first) {
        check(!holdsWholeDumpAtLastStart(bytes), "a whole dump was found without a start");
        return;
    }
    check(isDumpStart(bytes, *first) && isDumpStart(bytes, *last), "a found start is none");
    check(*first <= *last, "the first start lies after the last");
    if (holdsWholeDumpAtLastStart(bytes)) {
        check(bytes.size() - *last >= kDumpLength && bytes[*last + kDumpLength - 1] == kSysexEnd,
              "a whole dump was claimed past the end of the bytes");
    }
}

// Reads every pixel, which is where a header the decoder let through would
// index past the bitmap.
std::size_t whitePixels(const MonoBitmap& bitmap) {
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            count += bitmap.isWhite(x, y) ? 1 : 0;
        }
    }
    return count;
}

void checkPayload(std::span<const std::uint8_t> bytes) {
    // A copy of exactly the readable length, so reading past it is caught.
    const std::vector<std::uint8_t> payload(bytes.begin(), bytes.begin() + kDumpPayloadMinimum);
    const DumpHeader header = decodeDumpHeader(payload.data());
    const std::optional<MonoBitmap> bitmap = decodeDumpPayload(payload.data());
    check(bitmap.has_value() == isUsableHeader(header),
          "the payload decoder and the header check disagree");
    if (!bitmap) {
        return;
    }
    check(bitmap->width == header.width && bitmap->height == header.height &&
              bitmap->bytes.size() == kDumpBitmapBytes,
          "the bitmap does not have the header's size");
    check(whitePixels(*bitmap) <= std::size_t{bitmap->width} * bitmap->height,
          "more white pixels than pixels");

    const std::vector<std::uint8_t> again = buildScreenDump(*bitmap);
    check(again.size() == kDumpLength, "the encoder made a dump of the wrong length");
    const std::optional<MonoBitmap> redecoded = decodeDumpPayload(again.data() + kDumpStartBytes);
    check(redecoded && redecoded->width == bitmap->width && redecoded->height == bitmap->height &&
              redecoded->bytes == bitmap->bytes,
          "an encoded bitmap decodes to another");
}

}  // namespace
}  // namespace tessivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    const std::vector<std::uint8_t> bytes(input, input + size);
    tessivane::fuzz::checkStartSearch(bytes);
    if (bytes.size() >= tessivane::kDumpPayloadMinimum) {
        tessivane::fuzz::checkPayload(bytes);
    }
    // The payload as the links see it, after the start bytes of a dump.
    if (const auto start = tessivane::findLastDumpStart(bytes)) {
        const std::span<const std::uint8_t> rest(
            bytes.data() + *start + tessivane::kDumpStartBytes,
            bytes.size() - *start - tessivane::kDumpStartBytes);
        if (rest.size() >= tessivane::kDumpPayloadMinimum) {
            tessivane::fuzz::checkPayload(rest);
        }
    }
    return 0;
}
