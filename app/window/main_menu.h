// The main window's menu bar: its items, their command ids, texts and order.
#pragma once

#include <cstddef>
#include <map>

#include "controller/screen_update_groups.h"

class QAction;
class QMenuBar;

namespace tessivane {

enum CommandId : int {
    kCmdAbout = 40005,
    kCmdSetup = 40006,
    kCmdOpenHotkeyFile = 40040,
    kCmdEnableHotkeys = 40043,
    kCmdReloadHotkeyFile = 40044,
    kCmdAlwaysOnTop = 40045,
    kCmdHotkeysOnFocusOnly = 40046,
    kCmdSaveScreenAs = 40047,
    kCmdCopyScreen = 40048,
    kCmdQuit = 40049,
    kCmdCheckForUpdates = 40050,
    kCmdProgramChange = 40110,
    kCmdFirstScreenUpdateGroup = 40120,  // the groups' items, in table order
    kCmdLastScreenUpdateGroup = kCmdFirstScreenUpdateGroup + int(kScreenUpdateGroupCount) - 1,
    kCmdToggleAllGroups = 40140,
    kCmdScreenUpdateEnabled = 40141,
    kCmdFollowUnit = 40142,
    kCmdWebRemote = 40143,
};

static_assert(kCmdLastScreenUpdateGroup < kCmdToggleAllGroups,
              "the group items' ids run into the next");

inline constexpr const char* kAlwaysOnTopText = "&Always on Top";
inline constexpr const char* kAlwaysOnTopCheckedText = "Always on Top";
inline constexpr const char* kReloadedHotkeysText = "Reloaded Hotkey Configuration!";
inline constexpr const char* kHotkeysNotReloadedText =
    "The Hotkey Configuration was not reloaded; the hot-keys in force are kept.";
inline constexpr const char* kEnableHotkeysText = "&Enable Hot-Keys";
inline constexpr const char* kHotkeysOnFocusOnlyText = "&Only on Application Focus";
inline constexpr const char* kSaveScreenAsText = "Save Screen As...";
inline constexpr const char* kCopyScreenText = "Copy Screen";
inline constexpr const char* kFollowUnitText = "Follow the Unit";
inline constexpr const char* kWebRemoteText = "&Web Remote...";

// The Screen Update item of the group in that row of kScreenUpdateGroups.
constexpr int groupCommand(std::size_t row) {
    return kCmdFirstScreenUpdateGroup + static_cast<int>(row);
}

// The command's action, by id.
using MenuActions = std::map<int, QAction*>;

// Fills the bar; every command item is in the returned map. The items with a
// check mark are checkable and start unchecked.
MenuActions buildMainMenu(QMenuBar& bar);

}  // namespace tessivane
