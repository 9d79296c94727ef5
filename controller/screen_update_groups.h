// The screen-update groups: the keys whose press may be followed by a screen
// refresh, switched on and off by group from the Screen Update menu. Each row
// is a whole group: the menu, settings.ini and the key dispatch all read this
// table, and the keys name their group in the key table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/key_table.h"

namespace tessivane {

struct ScreenUpdateGroup {
    UpdateGroup group;
    std::string_view menuText;
    std::string_view settingsKey;  // in [screenupdate]
    // A new settings file's value. A file that lacks the key reads 1 for every
    // group (kMissingScreenUpdateKey).
    std::uint8_t newFileDefault;
};

inline constexpr std::uint8_t kMissingScreenUpdateKey = 1;

// In menu order, which is also the order of the keys in settings.ini.
inline constexpr std::array kScreenUpdateGroups{
    ScreenUpdateGroup{UpdateGroup::Numbers, "0-9/-/.", "IDC_SCREEN_UPDATE_ON_NUMS", 0},
    ScreenUpdateGroup{UpdateGroup::UpDown, "Up/Down", "IDC_SCREEN_UPDATE_ON_UPDWN", 1},
    ScreenUpdateGroup{UpdateGroup::Cancel, "CXL", "IDC_SCREEN_UPDATE_ON_CXL", 1},
    ScreenUpdateGroup{UpdateGroup::Enter, "ENT", "IDC_SCREEN_UPDATE_ON_ENT", 1},
    ScreenUpdateGroup{UpdateGroup::SoftKeys, "Soft Keys", "IDC_SCREEN_UPDATE_ON_SOFT", 1},
    ScreenUpdateGroup{UpdateGroup::Cursor, "Arrow Keys", "IDC_SCREEN_UPDATE_ON_CURSOR", 1},
    ScreenUpdateGroup{UpdateGroup::Select, "Select", "IDC_SCREEN_UPDATE_ON_SELECT", 1},
    ScreenUpdateGroup{UpdateGroup::Parameter, "Parameter", "IDC_SCREEN_UPDATE_ON_PARAM", 1},
    ScreenUpdateGroup{UpdateGroup::Program, "Program", "IDC_SCREEN_UPDATE_ON_PROGRAM", 1},
    ScreenUpdateGroup{UpdateGroup::Processor, "Processor", "IDC_SCREEN_UPDATE_ON_PROC", 1},
};
inline constexpr std::size_t kScreenUpdateGroupCount = kScreenUpdateGroups.size();

// The group's row; nothing for the keys that always or never refresh.
constexpr std::optional<std::size_t> screenUpdateGroupRow(UpdateGroup group) {
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        if (kScreenUpdateGroups[row].group == group) {
            return row;
        }
    }
    return std::nullopt;
}

namespace detail {
constexpr bool everyGroupedKeyHasARow() {
    for (const KeyInfo& key : kKeyTable) {
        const bool fixed = key.group == UpdateGroup::NoKey || key.group == UpdateGroup::Never ||
                           key.group == UpdateGroup::Always;
        if (fixed == screenUpdateGroupRow(key.group).has_value()) {
            return false;
        }
    }
    return true;
}
constexpr bool everyRowHasItsOwnGroup() {
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        if (screenUpdateGroupRow(kScreenUpdateGroups[row].group) != row) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::everyGroupedKeyHasARow(), "a key's group is a row of the table, or fixed");
static_assert(detail::everyRowHasItsOwnGroup(), "one row for each group");

}  // namespace tessivane
