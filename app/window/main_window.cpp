/*
 * Turns menu commands into changes of the settings, the window and the panel, and keeps the menu's
 * check marks in step with them. Menu clicks and callers elsewhere meet in triggerCommand, which
 * flips a setting, drives the panel's screen checkbox, shows a box or calls an installed handler.
 * Settings are changed in memory first and then written through the writer, so a save has to
 * follow the change. The panel's objects are borrowed: the constructor hooks into them and the
 * destructor unhooks.
 */
#include "app/window/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "app/window/about_text.h"
#include "gui/display_checkbox.h"
#include "gui/screen_display.h"
#include "platform/message_box.h"
#include "platform/plug/igui_resize.h"
#include "platform/qt/panel_widget.h"

namespace tessivane {

MainWindow::MainWindow(Panel& panel, AppSettings& settings, const SettingsWriter& writer)
    : controls_(panel),
      settings_(settings),
      writer_(writer),
      screenImages_(*this, [this]() -> std::optional<ScreenImage> {
          // Reads the display each time it is called, so the caller gets the image of that moment,
          // or nothing while there is none.
          const ScreenBitmapDisplay* display = screenDisplay();
          return display ? display->currentImage() : std::nullopt;
      }) {
    setWindowTitle(QString::fromUtf8(kAppCaption));
    actions_ = buildMainMenu(*menuBar());
    for (const auto& [id, item] : actions_) {
        // The id is copied into the lambda, which outlives this loop step. The signal's checked
        // argument is dropped, because the commands take the new state from the settings or the
        // window, not from the item.
        connect(item, &QAction::triggered, this, [this, id = id] { triggerCommand(id); });
    }
    panel_ = new PanelWidget(controls_.graphics(), this);
    // The main window takes ownership of the central widget; panel_ only points to it.
    setCentralWidget(panel_);
    // The window is always exactly the menu bar over the GUI; the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (DisplayScreenCheckbox* checkbox = displayCheckbox()) {
        // Switching updates on the panel itself also reaches the menu this way. The hook looks its
        // item up in actions_, which is filled by now.
        checkbox->setScreenUpdateHook([this](bool on) { setChecked(kCmdScreenUpdateEnabled, on); });
    }
    if (IPlugGUIResize* resize = controls_.graphics().guiResize()) {
        resize->applyScaleAgain();
    }
}

MainWindow::~MainWindow() {
    if (DisplayScreenCheckbox* checkbox = displayCheckbox()) {
        // The hook captures this window, while the checkbox belongs to a panel the window does not
        // own. Left in place, a later switch would call into a destroyed window.
        checkbox->setScreenUpdateHook({});
    }
}

// Null for an id without a menu item, which setChecked relies on to skip it.
QAction* MainWindow::action(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

DisplayScreenCheckbox* MainWindow::displayCheckbox() const {
    return &controls_.screenSwitch();
}

ScreenBitmapDisplay* MainWindow::screenDisplay() const {
    return &controls_.screenDisplay();
}

void MainWindow::applyStartupCheckMarks() {
    setChecked(kCmdScreenUpdateEnabled, settings_.screenUpdateEnabled.get() != 0);
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        setChecked(groupCommand(row), settings_.updateOn[row].get() != 0);
    }
    setChecked(kCmdEnableHotkeys, settings_.hotkeysEnabled.get() != 0);
    setChecked(kCmdHotkeysOnFocusOnly, settings_.hotkeysOnFocusOnly.get() != 0);
    setChecked(kCmdFollowUnit, settings_.followUnit.get() != 0);
    // The stored flag and the window agree from here on: the command sets
    // both from the window's state, never flips them apart.
    setTopmost(settings_.alwaysOnTop.get() != 0);
}

void MainWindow::centreOnScreen() {
    QScreen* target = screen();
    if (target == nullptr) {
        return;
    }
    // The geometry is in desktop coordinates, so the screen's own origin counts: on a screen at x
    // 1920 and 1920 wide, a GUI 600 wide goes to 1920 + 960 - 300 = 2580. The menu bar and the
    // frame are not allowed for.
    const QRect area = target->geometry();
    const IGraphics& gui = panel_->graphics();
    move(area.x() + area.width() / 2 - gui.width() / 2,
         area.y() + area.height() / 2 - gui.height() / 2);
}

void MainWindow::triggerCommand(int id) {
    // Group ids are consecutive, and the offset from the first is the row: first + 2 flips
    // updateOn[2]. The range test has to precede the unsigned cast, where a smaller id would wrap
    // to a huge index.
    if (id >= kCmdFirstScreenUpdateGroup && id <= kCmdLastScreenUpdateGroup) {
        toggleFlag(settings_.updateOn[static_cast<std::size_t>(id - kCmdFirstScreenUpdateGroup)],
                   id);
        return;
    }
    switch (id) {
        case kCmdAbout:
            showAbout();
            break;
        case kCmdAlwaysOnTop:
            toggleAlwaysOnTop();
            break;
        case kCmdEnableHotkeys:
            toggleFlag(settings_.hotkeysEnabled, id);
            break;
        case kCmdHotkeysOnFocusOnly:
            toggleFlag(settings_.hotkeysOnFocusOnly, id);
            break;
        case kCmdToggleAllGroups:
            toggleAllGroups();
            break;
        case kCmdScreenUpdateEnabled:
            toggleScreenUpdate();
            break;
        case kCmdFollowUnit:
            toggleFlag(settings_.followUnit, id);
            // Told last, so that the handler already finds the new value in the settings.
            if (followSwitched_) {
                followSwitched_();
            }
            break;
        case kCmdSetup:
            if (setup_) {
                setup_();
            }
            break;
        case kCmdProgramChange:
            if (programChange_) {
                programChange_();
            }
            break;
        case kCmdOpenHotkeyFile:
            if (openHotkeyFile_) {
                openHotkeyFile_();
            }
            break;
        case kCmdReloadHotkeyFile:
            reloadHotkeyFile();
            break;
        case kCmdSaveScreenAs:
            screenImages_.saveScreenAs();
            break;
        case kCmdCopyScreen:
            screenImages_.copyScreen();
            break;
        case kCmdCheckForUpdates:
            if (checkForUpdates_) {
                checkForUpdates_();
            }
            break;
        case kCmdWebRemote:
            if (webRemote_) {
                webRemote_();
            }
            break;
        default:
            break;
    }
}

void MainWindow::showAbout() {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppCaption),
                    QString::fromUtf8(kAboutText), QMessageBox::Ok, this);
    // Without this Qt guesses the format and could take the text for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The reload reports nothing of what it found; the box comes in any case.
void MainWindow::reloadHotkeyFile() {
    // An empty result leads to the confirmation; any other text is the reason shown under the
    // warning.
    const std::string refused = reloadHotkeyFile_ ? reloadHotkeyFile_() : std::string();
    if (!refused.empty()) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kAppCaption),
                        QString::fromUtf8(std::string(kHotkeysNotReloadedText) + "\n" + refused),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppCaption),
                    QString::fromUtf8(kReloadedHotkeysText), QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::toggleAlwaysOnTop() {
    setTopmost(!windowTopmost_);
    QAction* item = action(kCmdAlwaysOnTop);
    item->setText(QString::fromUtf8(kAlwaysOnTopCheckedText));
    saveSettings();
}

void MainWindow::setTopmost(bool on) {
    // Also called at start-up, so it does not save. When the flag already matches, the window is
    // left alone and only the records below are brought up to date.
    if (on != windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        const QPoint at = pos();
        const bool wasVisible = isVisible();
        // Changing a window flag hides the window; it comes back where it was.
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        move(at);
        // A window not yet shown, as may be the case at start-up, stays hidden.
        if (wasVisible) {
            show();
        }
    }
    windowTopmost_ = on;
    settings_.alwaysOnTop = on ? 1 : 0;
    setChecked(kCmdAlwaysOnTop, on);
}

void MainWindow::toggleFlag(Flag& flag, int id) {
    // Any nonzero value counts as on and becomes 0. The mark is then set from the flag, so it is
    // also right when no click has flipped the item.
    flag = flag.get() == 0 ? 1 : 0;
    setChecked(id, flag.get() != 0);
    saveSettings();
}

// Alternates between clearing and setting all groups, whatever their state.
void MainWindow::toggleAllGroups() {
    // The first call clears every group, the second sets them. Single toggles in between do not
    // affect this turn, so with all groups already off the first call changes nothing visible.
    const std::uint8_t value = toggleAllNextState_ ? 1 : 0;
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        settings_.updateOn[row] = value;
        setChecked(groupCommand(row), value != 0);
    }
    toggleAllNextState_ = !toggleAllNextState_;
    // One save covers all rows.
    saveSettings();
}

// The checkbox resizes the GUI and, through its hook, sets the check mark.
void MainWindow::toggleScreenUpdate() {
    if (DisplayScreenCheckbox* checkbox = displayCheckbox()) {
        checkbox->setScreenUpdate(!checkbox->isScreenUpdateOn());
    }
}

void MainWindow::setChecked(int id, bool checked) {
    if (QAction* item = action(id)) {
        // Setting a mark emits toggled, not triggered, so it does not run the command again.
        item->setChecked(checked);
    }
}

void MainWindow::saveSettings() {
    writer_.save();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Runs inside the close event, before Qt hides the window.
    if (closed_) {
        closed_();
    }
}

}  // namespace tessivane
