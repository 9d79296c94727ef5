/*
 * Builds the window's menu bar as Qt actions and hands back a map from command id to action. One
 * filler object is passed through both menu functions and writes into the map that the builder
 * returns. Nothing is connected to a slot here: each action carries its id as its data, so the
 * caller can go from action to id or from id to action.
 */
#include "app/window/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace tessivane {

namespace {

class MenuFiller {
  public:
    explicit MenuFiller(MenuActions& actions) : actions_(actions) {}

    // The menu owns the new action; the map keeps a plain pointer, good only while that action
    // lives. Ids must differ, since a second item with the same id would replace the first in the
    // map.
    QAction* command(QMenu& menu, int id, const char* text, bool checkable = false) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setCheckable(checkable);
        actions_[id] = action;
        return action;
    }

  private:
    MenuActions& actions_;
};

// The file items come first, as a user of any program looks for them there.
void fillFileMenu(QMenu& file, MenuFiller& fill) {
    fill.command(file, kCmdSaveScreenAs, kSaveScreenAsText);
    // Acts while the main window is in front; a dialog's text fields keep
    // their own Ctrl+C.
    fill.command(file, kCmdCopyScreen, kCopyScreenText)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    file.addSeparator();
    fill.command(file, kCmdAlwaysOnTop, kAlwaysOnTopText, true);
    file.addSeparator();
    QMenu* hotkeys = file.addMenu(QStringLiteral("Hotkey Setup"));
    fill.command(*hotkeys, kCmdEnableHotkeys, kEnableHotkeysText, true);
    fill.command(*hotkeys, kCmdHotkeysOnFocusOnly, kHotkeysOnFocusOnlyText, true);
    hotkeys->addSeparator();
    fill.command(*hotkeys, kCmdOpenHotkeyFile, "&Open Hotkey Configuration File");
    fill.command(*hotkeys, kCmdReloadHotkeyFile, "&Reload Hotkey Configuration File");
    file.addSeparator();
    fill.command(file, kCmdWebRemote, kWebRemoteText);
    fill.command(file, kCmdCheckForUpdates, "&Check for Updates");
    // Last, where every desktop program keeps it.
    file.addSeparator();
    fill.command(file, kCmdQuit, "&Quit")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void fillEventideMenu(QMenu& eventide, MenuFiller& fill) {
    fill.command(eventide, kCmdSetup, "&Setup");
    eventide.addSeparator();
    QMenu* screen = eventide.addMenu(QStringLiteral("Screen Update"));
    fill.command(*screen, kCmdScreenUpdateEnabled, "Enabled", true);
    fill.command(*screen, kCmdFollowUnit, kFollowUnitText, true);
    screen->addSeparator();
    fill.command(*screen, kCmdToggleAllGroups, "Toggle All");
    screen->addSeparator();
    // Ids count up in table order, so row 3 gets 40120 + 3 = 40123, the value groupCommand(3)
    // gives.
    int id = kCmdFirstScreenUpdateGroup;
    for (const ScreenUpdateGroup& group : kScreenUpdateGroups) {
        // The temporary string lasts until the call returns, by which time its text has been
        // copied into a QString.
        fill.command(*screen, id++, std::string(group.menuText).c_str(), true);
    }
    eventide.addSeparator();
    fill.command(eventide, kCmdProgramChange, "&Program Change");
}

}  // namespace

MenuActions buildMainMenu(QMenuBar& bar) {
    MenuActions actions;
    MenuFiller fill(actions);
    fillFileMenu(*bar.addMenu(QStringLiteral("&File")), fill);
    fillEventideMenu(*bar.addMenu(QStringLiteral("&Eventide")), fill);
    // Sits on the bar itself, not in a menu, so command() cannot make it; its id and map entry are
    // set by hand.
    QAction* about = bar.addAction(QStringLiteral("&About"));
    about->setData(static_cast<int>(kCmdAbout));
    actions[kCmdAbout] = about;
    return actions;
}

}  // namespace tessivane
