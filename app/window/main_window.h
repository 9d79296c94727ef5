// The program's only top-level window: the panel as its whole client area
// below the menu bar, and the menu commands.
#pragma once

#include <functional>
#include <optional>

#include <QMainWindow>

#include "app/window/main_menu.h"
#include "app/window/screen_image_commands.h"
#include "controller/app_settings.h"
#include "gui/panel.h"
#include "settings/settings_writer.h"

namespace tessivane {

class PanelWidget;
class DisplayScreenCheckbox;
class ScreenBitmapDisplay;

class MainWindow : public QMainWindow {
  public:
    // Each command that changes a setting saves through `writer`.
    MainWindow(Panel& panel, AppSettings& settings, const SettingsWriter& writer);
    ~MainWindow() override;

    // Runs the command as its menu item would; unknown ids are ignored.
    void triggerCommand(int id);
    QAction* action(int id) const;
    const MenuActions& actions() const { return actions_; }
    PanelWidget& panel() const { return *panel_; }
    bool isTopmost() const { return windowTopmost_; }

    // Menu check marks from the settings, as at start-up; a stored Always on
    // Top also puts the window on top.
    void applyStartupCheckMarks();
    // Centres the window on its screen by the GUI's size.
    void centreOnScreen();

    // Called once the window has been closed by the user (or a signal).
    void setClosedHandler(std::function<void()> handler) { closed_ = std::move(handler); }
    // Eventide > Setup runs the Preferences dialog through this.
    void setSetupHandler(std::function<void()> handler) { setup_ = std::move(handler); }
    // Eventide > Program Change opens (or raises) its dialog through this.
    void setProgramChangeHandler(std::function<void()> handler) {
        programChange_ = std::move(handler);
    }
    // Eventide > Screen Update > Follow the Unit: told after the setting changed.
    void setFollowSwitchedHandler(std::function<void()> handler) {
        followSwitched_ = std::move(handler);
    }
    // File > Check for Updates runs the update check through this.
    void setCheckForUpdatesHandler(std::function<void()> handler) {
        checkForUpdates_ = std::move(handler);
    }
    // File > Web Remote... opens (or raises) its dialog through this.
    void setWebRemoteHandler(std::function<void()> handler) { webRemote_ = std::move(handler); }
    // File > Hotkey Setup: opening hotkeys.ini in the desktop's program for
    // it, and loading it again; the window then confirms the reload, or says
    // why the file was refused (the line `reload` returns).
    void setHotkeyFileHandlers(std::function<void()> open, std::function<std::string()> reload) {
        openHotkeyFile_ = std::move(open);
        reloadHotkeyFile_ = std::move(reload);
    }

    // File > Save Screen As... asks for the file and the scale through this
    // (a file dialog unless replaced).
    void setScreenSaveAsker(ScreenSaveAsker asker) { screenImages_.setAsker(std::move(asker)); }
    // The scale Copy Screen uses: the one last picked in Save Screen As...
    int screenImageScale() const { return screenImages_.scale(); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showAbout();
    void reloadHotkeyFile();
    void toggleAlwaysOnTop();
    void setTopmost(bool on);
    void toggleFlag(Flag& flag, int id);
    void toggleAllGroups();
    void toggleScreenUpdate();
    void setChecked(int id, bool checked);
    void saveSettings();
    DisplayScreenCheckbox* displayCheckbox() const;
    ScreenBitmapDisplay* screenDisplay() const;

    Panel& controls_;  // the panel's framework objects, shown by panel_
    AppSettings& settings_;
    const SettingsWriter& writer_;
    PanelWidget* panel_ = nullptr;
    MenuActions actions_;
    bool toggleAllNextState_ = false;
    bool windowTopmost_ = false;
    ScreenImageCommands screenImages_;
    std::function<void()> closed_;
    std::function<void()> setup_;
    std::function<void()> programChange_;
    std::function<void()> openHotkeyFile_;
    std::function<std::string()> reloadHotkeyFile_;
    std::function<void()> checkForUpdates_;
    std::function<void()> followSwitched_;
    std::function<void()> webRemote_;
};

}  // namespace tessivane
