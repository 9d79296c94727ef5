// The main window: its menu, the check marks at start, and the effect of each
// command on the settings, settings.ini, the window and the link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include "app/window/about_text.h"
#include "app/window/main_window.h"
#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "platform/qt/panel_widget.h"
#include "protocol/messages.h"
#include "settings/settings_store.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/e2e/controller_panel.h"
#include "tests/support/fakes.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::testing {
namespace {

// An outline of the menu: one line per entry, sub-menus indented.
void describeMenu(const QList<QAction*>& items, const std::string& indent,
                  std::vector<std::string>& lines) {
    // Appends depth first: a sub-menu's own line goes in before its children, which are indented
    // two spaces deeper, so the order of the lines is the order on screen. An empty menu adds
    // nothing below its caption.
    for (const QAction* item : items) {
        // Separators are tested first; past this test one would be printed like a command, with an
        // empty caption and the id 0.
        if (item->isSeparator()) {
            lines.push_back(indent + "-");
        } else if (item->menu() != nullptr) {
            lines.push_back(indent + item->text().toStdString() + " >");
            describeMenu(item->menu()->actions(), indent + "  ", lines);
        } else {
            // A command's line is its caption, its id from the action's data, "[ ]" if it can be
            // checked, then its shortcut, as in "Copy Screen 40048 Ctrl+C". The brackets say that
            // the item is checkable, not whether it is checked, so the outline does not depend on
            // the settings.
            const QString shortcut = item->shortcut().toString();
            lines.push_back(indent + item->text().toStdString() + " " +
                            std::to_string(item->data().toInt()) +
                            (item->isCheckable() ? " [ ]" : "") +
                            (shortcut.isEmpty() ? "" : " " + shortcut.toStdString()));
        }
    }
}

// In the format of describeMenu, with Qt's "&" mnemonics kept. The comparison is exact, so a new,
// moved or renamed item, or a changed id or shortcut, has to be entered here as well.
const std::vector<std::string> kExpectedMenu = {
    "&File >",
    "  Save Screen As... 40047",
    "  Copy Screen 40048 Ctrl+C",
    "  -",
    "  &Always on Top 40045 [ ]",
    "  -",
    "  Hotkey Setup >",
    "    &Enable Hot-Keys 40043 [ ]",
    "    &Only on Application Focus 40046 [ ]",
    "    -",
    "    &Open Hotkey Configuration File 40040",
    "    &Reload Hotkey Configuration File 40044",
    "  -",
    "  &Web Remote... 40143",
    "  &Check for Updates 40050",
    "  -",
    "  &Quit 40049 Ctrl+Q",
    "&Eventide >",
    "  &Setup 40006",
    "  -",
    "  Screen Update >",
    "    Enabled 40141 [ ]",
    "    Follow the Unit 40142 [ ]",
    "    -",
    "    Toggle All 40140",
    "    -",
    "    0-9/-/. 40120 [ ]",
    "    Up/Down 40121 [ ]",
    "    CXL 40122 [ ]",
    "    ENT 40123 [ ]",
    "    Soft Keys 40124 [ ]",
    "    Arrow Keys 40125 [ ]",
    "    Select 40126 [ ]",
    "    Parameter 40127 [ ]",
    "    Program 40128 [ ]",
    "    Processor 40129 [ ]",
    "  -",
    "  &Program Change 40110",
    "&About 40005",
};

// Puts a real window, panel and controller on a fake port and a hand-driven clock. A test first
// sets up settings, then calls open(), then uses commands or clicks and looks at the settings, the
// file, the widgets and the bytes written to the port.
class MainWindowTest : public ::testing::Test {
  protected:
    // This only chooses the path; the fixture itself writes no file there, which lets a test check
    // that none has appeared.
    void SetUp() override {
        settingsPath = scratch.path() / "settings.ini";
        port.setOpenState(true);
    }

    // Settings that should show at start must be in place before this call. The panel comes first
    // because the controller is given its targets; the controller pointer handed to makePanelFor
    // is still empty then and is filled a few lines below.
    void open(std::optional<std::filesystem::path> path) {
        panel = makePanelFor(controller);
        ControllerDeps deps(port, settings, clock, messageBox);
        deps.targets = panel->targets();
        deps.linkMode = LinkMode::Serial;
        // Without worker threads the poll work runs when a test calls runPollWorkUntilIdle, so
        // what the port has received can be compared straight afterwards.
        deps.startWorkerThreads = false;
        controller = std::make_unique<TessivaneController>(std::move(deps));
        // The writer was built with the fixture, while this was still empty; the tests rely on it
        // seeing the path set here.
        writtenPath = std::move(path);
        window = std::make_unique<MainWindow>(*panel, settings, writer);
        window->show();
        window->applyStartupCheckMarks();
    }
    void open() { open(settingsPath); }

    // Taken down in the reverse order of use: the window refers to the panel, and the controller
    // holds the panel's targets. Resetting an empty pointer does nothing, so a test may call this
    // itself before the framework does.
    void TearDown() override {
        window.reset();
        controller.reset();
        panel.reset();
    }

    // What the poll thread would do: the request waits out its delay on the
    // fake clock and goes out.
    void requestScreen() {
        controller->scheduleScreenRequest(0);
        controller->runPollWorkUntilIdle();
    }

    bool isChecked(int id) const { return window->action(id)->isChecked(); }

    // Reads the file into a fresh AppSettings, so a check on the result tests what was stored and
    // not what the program holds in memory.
    AppSettings savedSettings() const {
        AppSettings saved;
        readSettingsFile(saved, settingsPath);
        return saved;
    }

    QSize clientSize() const { return window->centralWidget()->size(); }
    // The height the window has beyond the GUI, such as the menu bar. It depends on style and
    // font, so tests measure it instead of assuming a number.
    int windowHeightAroundGui() const { return window->height() - clientSize().height(); }

    ScratchFolder scratch;
    std::filesystem::path settingsPath;
    // Members are built in the order declared: the log must precede the three fakes that take it,
    // and settings, hotKeys and writtenPath must precede the writer.
    EventLog log;
    FakeSerialPort port{log};
    ManualClock clock{log};
    RecordingMessageBox messageBox{log};
    AppSettings settings;
    // A hold sets settings.hotkeysEnabled itself to 0, so the writer needs this object too, to
    // store the switch as the user left it.
    HotKeySuspension hotKeys{settings.hotkeysEnabled};
    std::optional<std::filesystem::path> writtenPath;
    SettingsWriter writer{settings, hotKeys, writtenPath};
    std::unique_ptr<Panel> panel;
    std::unique_ptr<TessivaneController> controller;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, MenuHasEveryItemInOrderWithItsIdAndCaption) {
    open();
    std::vector<std::string> lines;
    describeMenu(window->menuBar()->actions(), "", lines);
    EXPECT_EQ(lines, kExpectedMenu);
    EXPECT_EQ(window->windowTitle().toStdString(), "Brindlewick's Tessivane Remote");
}

TEST_F(MainWindowTest, CheckMarksAtStartFollowTheSettings) {
    settings.screenUpdateEnabled = 0;
    settings.hotkeysEnabled = 0;
    settings.hotkeysOnFocusOnly = 1;
    settings.alwaysOnTop = 0;
    // Rows 0, 3, 6 and so on are on and the rest off, so check marks shifted by one row would not
    // match.
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        settings.updateOn[row] = row % 3 == 0 ? 1 : 0;
    }
    open();
    EXPECT_FALSE(isChecked(kCmdScreenUpdateEnabled));
    EXPECT_FALSE(isChecked(kCmdEnableHotkeys));
    EXPECT_TRUE(isChecked(kCmdHotkeysOnFocusOnly));
    EXPECT_FALSE(isChecked(kCmdAlwaysOnTop));
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        EXPECT_EQ(isChecked(groupCommand(row)), row % 3 == 0) << row;
    }
}

TEST_F(MainWindowTest, WindowIsTheMenuBarOverTheGuiAndCannotBeResized) {
    open();
    EXPECT_EQ(clientSize(), QSize(kGuiWidth, kGuiHeight));
    // Equal minimum and maximum sizes are what fixes the window's size. The height is not compared
    // with the GUI's, because the menu bar adds to it.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->width(), kGuiWidth);
}

// Each flag command (three, and one for each screen-update group) inverts its
// own flag only, sets its check mark from it and writes settings.ini; a second
// use inverts it back.
TEST_F(MainWindowTest, FlagCommandsInvertTheirFlagAndWriteTheSettingsFile) {
    // The flag is found by a function, not held as a reference, because the test applies it both
    // to the live settings and to a copy.
    struct Case {
        int id;
        std::function<Flag&(AppSettings&)> flag;
    };
    std::vector<Case> cases = {
        {kCmdEnableHotkeys, [](AppSettings& s) -> Flag& { return s.hotkeysEnabled; }},
        {kCmdHotkeysOnFocusOnly, [](AppSettings& s) -> Flag& { return s.hotkeysOnFocusOnly; }},
        {kCmdFollowUnit, [](AppSettings& s) -> Flag& { return s.followUnit; }}};
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        // The row is captured by value, since the function is called after this loop has ended.
        cases.push_back(
            {groupCommand(row), [row](AppSettings& s) -> Flag& { return s.updateOn[row]; }});
    }
    open();
    for (const Case& c : cases) {
        // The expected settings are a copy taken before the command with one flag changed.
        // Comparing whole objects also catches a command that alters some other setting.
        const AppSettings before = settings;
        const bool wasOn = c.flag(settings).get() != 0;
        window->triggerCommand(c.id);
        AppSettings expected = before;
        c.flag(expected) = wasOn ? 0 : 1;
        EXPECT_EQ(settings, expected) << c.id;
        EXPECT_EQ(savedSettings(), expected) << c.id;
        EXPECT_EQ(isChecked(c.id), !wasOn) << c.id;
        window->triggerCommand(c.id);
        EXPECT_EQ(savedSettings(), before) << c.id;
        EXPECT_EQ(isChecked(c.id), wasOn) << c.id;
    }
}

// Follow the Unit tells the controller, which looks at the unit at once.
TEST_F(MainWindowTest, FollowTheUnitAsksForTheScreenAtOnce) {
    settings.followUnit = 1;
    open();
    EXPECT_TRUE(isChecked(kCmdFollowUnit));
    window->setFollowSwitchedHandler([this] { controller->followSwitched(); });
    // The flag starts at 1, so this first use switches following off and must send nothing; the
    // second switches it on. The bytes written must then equal exactly one request.
    window->triggerCommand(kCmdFollowUnit);
    controller->runPollWorkUntilIdle();
    EXPECT_TRUE(port.written().empty());
    window->triggerCommand(kCmdFollowUnit);
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(port.written(), Bytes(kScreenRequest.begin(), kScreenRequest.end()));
    EXPECT_EQ(savedSettings().followUnit.get(), 1);
}

TEST_F(MainWindowTest, ToggleAllClearsAllThenSetsAllWhateverTheGroupsHold) {
    open();
    // The user clears one group first: Toggle All still clears them all.
    window->triggerCommand(groupCommand(4));
    // The groups differ at the first use, so inverting each one would leave group 4 unlike the
    // others. The command must give all off, then all on, then all off.
    for (const bool expectOn : {false, true, false}) {
        window->triggerCommand(kCmdToggleAllGroups);
        const AppSettings saved = savedSettings();
        for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
            EXPECT_EQ(settings.updateOn[row].get(), expectOn ? 1 : 0) << row;
            EXPECT_EQ(saved.updateOn[row].get(), expectOn ? 1 : 0) << row;
            EXPECT_EQ(isChecked(groupCommand(row)), expectOn) << row;
        }
    }
}

// The stored flag, the window and the check mark agree at start and after
// every use of the command, whichever way the flag was stored.
TEST_F(MainWindowTest, AlwaysOnTopStoredFlagAndWindowAgreeFromStartOn) {
    for (const std::uint8_t stored : {0, 1}) {
        SCOPED_TRACE("ontop=" + std::to_string(stored));
        settings.alwaysOnTop = stored;
        open();
        // Use 0 checks the window as it started, before any command. No command has written the
        // file by then, so the saved flag is compared from use 1 on.
        for (int use = 0; use <= 2; ++use) {
            SCOPED_TRACE("after " + std::to_string(use) + " uses");
            if (use > 0) {
                window->triggerCommand(kCmdAlwaysOnTop);
                EXPECT_EQ(savedSettings().alwaysOnTop.get(), settings.alwaysOnTop.get());
            }
            // An even number of uses leaves the stored state and an odd number inverts it: stored
            // 0 after one use is false == false, so on top; stored 1 after one use is true ==
            // false, so not.
            const bool onTop = (stored != 0) == (use % 2 == 0);
            EXPECT_EQ(settings.alwaysOnTop.get(), onTop ? 1 : 0);
            EXPECT_EQ(window->isTopmost(), onTop);
            EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            EXPECT_EQ(isChecked(kCmdAlwaysOnTop), onTop);
            EXPECT_TRUE(window->isVisible());
        }
        // Drops this round's window and controller so that open() can build new ones from the
        // other stored value.
        TearDown();
    }
}

TEST_F(MainWindowTest, AlwaysOnTopSetsTheWindowFlagAndRewritesTheItem) {
    open();
    QAction* item = window->action(kCmdAlwaysOnTop);
    window->triggerCommand(kCmdAlwaysOnTop);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags are changed, so the command has to show it again.
    EXPECT_TRUE(window->isVisible());
    // The item starts as "&Always on Top"; the first use replaces the caption with one without the
    // mnemonic, and the second use leaves it so.
    EXPECT_EQ(item->text().toStdString(), "Always on Top");
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(savedSettings().alwaysOnTop.get(), 1);

    window->triggerCommand(kCmdAlwaysOnTop);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(item->text().toStdString(), "Always on Top");
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(savedSettings().alwaysOnTop.get(), 0);
}

TEST_F(MainWindowTest, EnabledHidesTheDisplayStopsScreenRequestsAndWritesNothing) {
    open();
    const int aroundGui = windowHeightAroundGui();
    // This command is used because it writes the file, which gives the comparison at the end
    // something to start from.
    window->triggerCommand(kCmdEnableHotkeys);  // settings.ini exists from here on
    const std::string fileBefore = fileText(settingsPath);

    window->triggerCommand(kCmdScreenUpdateEnabled);
    EXPECT_EQ(clientSize(), QSize(kGuiWidth, kGuiHeightWithoutDisplay));
    EXPECT_EQ(window->height(), kGuiHeightWithoutDisplay + aroundGui);
    EXPECT_FALSE(isChecked(kCmdScreenUpdateEnabled));
    requestScreen();
    EXPECT_TRUE(port.written().empty());

    window->triggerCommand(kCmdScreenUpdateEnabled);
    EXPECT_EQ(clientSize(), QSize(kGuiWidth, kGuiHeight));
    EXPECT_EQ(window->height(), kGuiHeight + aroundGui);
    EXPECT_TRUE(isChecked(kCmdScreenUpdateEnabled));
    requestScreen();
    // Exactly one request: the one asked for while updates were off was dropped, not kept for
    // later.
    EXPECT_EQ(port.written(), Bytes(kScreenRequest.begin(), kScreenRequest.end()));

    EXPECT_EQ(fileText(settingsPath), fileBefore);
    EXPECT_EQ(settings.screenUpdateEnabled.get(), 1);
}

// The checkbox on the panel and the menu item are one switch.
TEST_F(MainWindowTest, ClickOnThePanelCheckboxClearsTheMenuCheckMark) {
    open();
    QTest::mouseClick(&window->panel(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 316));
    EXPECT_FALSE(isChecked(kCmdScreenUpdateEnabled));
    EXPECT_EQ(clientSize(), QSize(kGuiWidth, kGuiHeightWithoutDisplay));
}

// The widget shows the back buffer as it is: the checkbox's grey mark and
// black frame, at their own pixels, then the mark gone after a click.
TEST_F(MainWindowTest, PanelShowsTheBackBufferPixelForPixel) {
    open();
    // Draws the frame now, so the grab does not depend on when a timer fires.
    window->panel().frameTick();
    const QImage shown = window->panel().grab().toImage();
    // Pixels are 0xAARRGGBB. This point lies 5 right of and 5 below the frame pixel checked next,
    // inside the box, and it is also where the click lands.
    EXPECT_EQ(shown.pixel(15, 316), 0xFF7F7F7Fu);
    EXPECT_EQ(shown.pixel(10, 311), 0xFF000000u);
    QTest::mouseClick(&window->panel(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 316));
    window->panel().frameTick();
    EXPECT_EQ(window->panel().grab().toImage().pixel(15, 316), 0xFFC8C8C8u);
}

constexpr QPoint kProgramAreaCentre{127, 68};

// Frames tick only while something is dirty: an idle window has no timer
// running; an image installed from a worker thread starts the ticks again,
// and they stop once it is drawn.
TEST_F(MainWindowTest, FramesTickOnlyWhileSomethingIsDirty) {
    open();
    PanelWidget& panel = window->panel();
    // The window must be idle first; otherwise ticks left over from opening could draw the new
    // image and hide a failure to start them again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isTicking(); }, 2000));
    // The local panel is the widget and hides the fixture's member of the same name, hence
    // this->panel.
    ScreenBitmapDisplay* display = &this->panel->screenDisplay();
    std::thread worker([display] {
        display->installImage(ScreenImage{Bitmap(240, 64, kOpaqueWhite), 240, 64, 1});
    });
    // The GUI thread handles no events while it waits here, so installImage must be able to return
    // without its help.
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return panel.grab().toImage().pixel(200, 380) == 0xFFFFFFFFu; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isTicking(); }, 2000));
}

// A click on a key area lights it at once, before any timer has fired.
TEST_F(MainWindowTest, APressedKeyAreaShowsWithoutWaitingForATick) {
    open();
    PanelWidget& panel = window->panel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isTicking(); }, 2000));
    const QRgb before = panel.grab().toImage().pixel(kProgramAreaCentre);
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, kProgramAreaCentre);
    // Delivers the posted repaint without running timers, so a highlight that needed a frame tick
    // would not show yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(panel.grab().toImage().pixel(kProgramAreaCentre), before);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, kProgramAreaCentre);
}

TEST_F(MainWindowTest, WithoutASettingsPathCommandsWriteNoFile) {
    open(std::nullopt);
    window->triggerCommand(kCmdToggleAllGroups);
    window->triggerCommand(kCmdEnableHotkeys);
    // The command still changes the setting in memory, from its default of on to 0; just the
    // writing is left out.
    EXPECT_EQ(settings.hotkeysEnabled.get(), 0);
    EXPECT_FALSE(std::filesystem::exists(settingsPath));
}

// A menu command used while a dialog holds hot-keys off writes the user's
// switch, not the hold's 0: the next start must not find hot-keys off.
TEST_F(MainWindowTest, ACommandDuringAHotKeyHoldStoresTheUsersSwitch) {
    settings.hotkeysEnabled = 1;
    open();
    HotKeySuspension::Hold hold = hotKeys.hold();
    ASSERT_EQ(settings.hotkeysEnabled.get(), 0);
    // Switching one flag writes the other settings too, so the held 0 would reach the file unless
    // the writer asked for the user's switch.
    window->triggerCommand(kCmdFollowUnit);
    EXPECT_EQ(savedSettings().hotkeysEnabled.get(), 1);
    EXPECT_EQ(savedSettings().followUnit.get(), 1);
    hold.release();
    window->triggerCommand(kCmdFollowUnit);
    EXPECT_EQ(savedSettings().hotkeysEnabled.get(), 1);
}

TEST_F(MainWindowTest, AboutShowsTheCreditsOwnedByTheWindow) {
    open();
    std::string caption;
    std::string text;
    QWidget* owner = nullptr;
    // The watcher must exist before the command, which does not return until the box is closed.
    // The values are copied out in the callback because the box is open only then.
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        caption = box.windowTitle().toStdString();
        text = box.text().toStdString();
        owner = box.parentWidget();
        MessageBoxWatcher::pressOk(box);
    });
    window->triggerCommand(kCmdAbout);
    EXPECT_EQ(caption, "Brindlewick's Tessivane Remote");
    EXPECT_EQ(text, kAboutText);
    EXPECT_EQ(owner, window.get());
    // Checked apart from the comparison with kAboutText, which would still pass if a credit were
    // removed from that constant.
    for (const char* part : {"Coded By:", "Special Thanks:", "Copyright", "donation"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace tessivane::testing
