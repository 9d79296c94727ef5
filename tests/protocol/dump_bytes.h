// A dump as the unit sends it, for tests of what reads the stream: the start
// bytes, data bytes all equal to `fill` (below 80, as every data byte is), F7.
// The fill tells dumps apart by their payload.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/messages.h"

namespace tessivane::testing {

inline std::vector<std::uint8_t> filledDump(std::uint8_t fill) {
    std::vector<std::uint8_t> bytes(kDumpLength, fill);
    bytes[0] = kSysexStart;
    bytes[1] = kEventideId;
    bytes[2] = kProductByte;
    bytes[3] = 0x00;
    bytes[4] = kScreenDumpCode;
    bytes.back() = kSysexEnd;
    return bytes;
}

}  // namespace tessivane::testing
