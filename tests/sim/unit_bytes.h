// Byte strings a remote sends to the unit, for driving the simulated unit in tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/key_table.h"
#include "protocol/messages.h"

namespace tessivane::sim::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes keyMessage(int keyIndex) {
    const KeyMessage message = buildKeyMessage(kKeyTable[keyIndex].word);
    return {message.begin(), message.end()};
}

inline Bytes keyMessage(std::string_view keyName) {
    return keyMessage(keyIndexByName(keyName).value());
}

inline Bytes screenRequest() {
    return {kScreenRequest.begin(), kScreenRequest.end()};
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace tessivane::sim::test
