/*
 * Looks up entries of the header's key table, by name with a scan and by digit with enum
 * arithmetic; an empty optional means no such key.
 */
#include "protocol/key_table.h"

#include <cctype>

namespace tessivane {

namespace {
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 0x7F can be,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<int> keyIndexByName(std::string_view name) {
    for (const KeyInfo& info : kKeyTable) {
        // Parameters 0 and 1 have empty names; without this check an empty argument would return
        // 0.
        if (!info.name.empty() && equalsIgnoringCase(info.name, name)) {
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
