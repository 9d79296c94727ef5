#include "protocol/key_table.h"

#include "protocol/ascii_case.h"

namespace tessivane {

std::optional<int> keyIndexByName(std::string_view name) {
    for (const KeyInfo& info : kKeyTable) {
        if (!info.name.empty() && equalsIgnoringAsciiCase(info.name, name)) {
            return info.index;
        }
    }
    return std::nullopt;
}

std::optional<int> digitKeyIndex(char digit) {
    // Zero sits after Nine in the table; One..Nine are consecutive.
    if (digit == '0') {
        return kZero;
    }
    if (digit >= '1' && digit <= '9') {
        // '7' gives kOne + 6, which is kSeven.
        return kOne + (digit - '1');
    }
    return std::nullopt;
}

}  // namespace tessivane
