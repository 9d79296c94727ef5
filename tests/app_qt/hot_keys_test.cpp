// The keyboard hot-keys in the whole window program: hotkeys.ini written on
// the first start, keys typed into the program's windows reaching the unit,
// the hot-key file commands, and the dialogs that hold hot-keys off.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/remote_app.h"
#include "hotkeys/hot_key_file.h"
#include "platform/ini_profile.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

class HotKeysTest : public ::testing::Test {
  protected:
    void SetUp() override { writeSerialSettings(settingsFolder, server.slaveName()); }

    void start() {
        ASSERT_TRUE(app.startWithUserSettings());
        bringToFront();
    }
    // The offscreen platform hands the activation back to no window when a
    // dialog or box closes; a window system would.
    void bringToFront() {
        QWidget* window = app.mainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // A key typed into one of the program's windows, as the window system
    // delivers it.
    static void type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    // Runs `drive` on the Preferences dialog once Setup has opened it and it
    // has the keyboard.
    static void whenPreferencesActive(std::function<void(PreferencesDialog&)> drive) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, drive = std::move(drive)] {
            auto* dialog = dynamic_cast<PreferencesDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isActiveWindow()) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            drive(*dialog);
        });
        timer->start(10);
    }
    bool unitReceives(std::vector<int> keys) {
        return processEventsUntil([&] { return unit.receivedKeys() == keys; });
    }
    std::filesystem::path hotkeysFile() const { return settingsFolder / "hotkeys.ini"; }

    ScopedConfigHome configHome;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server{unit};
    std::ostringstream diagnostics;  // what the program says on stderr
    RemoteApp app{diagnostics};
};

TEST_F(HotKeysTest, TheFirstStartWritesTheDefaultFileWhoseKeysAct) {
    start();
    EXPECT_EQ(fileText(hotkeysFile()), defaultHotKeyFileText());
    EXPECT_EQ(app.hotKeys().path(), hotkeysFile());

    type(app.mainWindow(), Qt::Key_5);  // the main row's 5 is no hot-key
    type(app.mainWindow(), Qt::Key_5, Qt::KeypadModifier);
    // Two keys down within one pass of the poller go out in its table's
    // order, not the typing's: the first is let through before the second.
    EXPECT_TRUE(unitReceives({kFive}));
    type(app.mainWindow(), Qt::Key_Return);
    EXPECT_TRUE(unitReceives({kFive, kSelect}));
    QTest::qWait(200);
    EXPECT_EQ(unit.receivedKeys(), (std::vector<int>{kFive, kSelect}))
        << "Enter is bound to Select and Enter; only Select may fire";
}

TEST_F(HotKeysTest, AKeyTypedWhileHotKeysAreOffIsNotKeptForLater) {
    start();
    app.mainWindow()->triggerCommand(kCmdEnableHotkeys);
    type(app.mainWindow(), Qt::Key_5, Qt::KeypadModifier);
    app.mainWindow()->triggerCommand(kCmdEnableHotkeys);
    type(app.mainWindow(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(unitReceives({kOne}));
    QTest::qWait(200);
    EXPECT_EQ(unit.receivedKeys(), std::vector<int>{kOne});
}

// Apply leaves the dialog open and hot-keys off: keypad digits and Backspace
// typed into the delay field go there. Keypad 1 in the main window acts
// again once the dialog has closed, whichever way it closes, and it reaches
// the unit behind anything a hot-key sent before it.
TEST_F(HotKeysTest, NoHotKeyActsWhilePreferencesIsOpenEvenAfterApply) {
    start();
    const struct {
        const char* way;
        std::function<void(PreferencesDialog&)> close;
    } ways[] = {
        {"OK", [](PreferencesDialog& dialog) { dialog.button(PreferencesControl::Ok)->click(); }},
        {"Cancel",
         [](PreferencesDialog& dialog) { dialog.button(PreferencesControl::Cancel)->click(); }},
        {"Escape", [](PreferencesDialog& dialog) { type(&dialog, Qt::Key_Escape); }},
        {"the close button", [](PreferencesDialog& dialog) { dialog.close(); }},
    };
    std::vector<int> expected;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        bool driven = false;
        whenPreferencesActive([&](PreferencesDialog& dialog) {
            dialog.button(PreferencesControl::Apply)->click();
            dialog.delayField()->setFocus();
            dialog.delayField()->selectAll();
            for (Qt::Key digit : {Qt::Key_2, Qt::Key_5, Qt::Key_0, Qt::Key_0}) {
                type(&dialog, digit, Qt::KeypadModifier);
            }
            type(&dialog, Qt::Key_Backspace);
            EXPECT_EQ(dialog.delayField()->text(), "250");
            way.close(dialog);
            driven = true;
        });
        app.mainWindow()->triggerCommand(kCmdSetup);
        ASSERT_TRUE(driven);
        EXPECT_EQ(app.settings().hotkeysEnabled.get(), 1);
        bringToFront();
        type(app.mainWindow(), Qt::Key_1, Qt::KeypadModifier);
        expected.push_back(kOne);
        EXPECT_TRUE(processEventsUntil([&] {
            const auto keys = unit.receivedKeys();
            return std::count(keys.begin(), keys.end(), kOne) ==
                   static_cast<std::ptrdiff_t>(expected.size());
        }));
        EXPECT_EQ(unit.receivedKeys(), expected) << "keys typed into the dialog reached the unit";
    }
}

TEST_F(HotKeysTest, ReloadReadsTheEditedFileAndConfirms) {
    start();
    std::ofstream(hotkeysFile(), std::ios::trunc) << "[Keypad]\nFive=0x35\n";
    QString shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        shown = box.text();
        MessageBoxWatcher::pressOk(box);
    });
    app.mainWindow()->triggerCommand(kCmdReloadHotkeyFile);
    EXPECT_EQ(shown.toStdString(), "Reloaded Hotkey Configuration!");
    EXPECT_EQ(app.hotKeys().config().key(HotKey::Five), 0x35);
    EXPECT_EQ(app.hotKeys().config().key(HotKey::Select), 0) << "a reload keeps nothing";

    bringToFront();
    type(app.mainWindow(), Qt::Key_5);
    EXPECT_TRUE(unitReceives({kFive}));
}

// A file the program refuses (one larger than any profile it reads) is named
// with its reason, and the keys in force stay: keypad 1 still presses One.
TEST_F(HotKeysTest, ReloadOfARefusedFileSaysWhyAndKeepsTheKeysInForce) {
    start();
    std::filesystem::resize_file(hotkeysFile(), kLongestProfileBytes + 1);
    QString shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        shown = box.text();
        MessageBoxWatcher::pressOk(box);
    });
    app.mainWindow()->triggerCommand(kCmdReloadHotkeyFile);
    EXPECT_EQ(shown.toStdString(), std::string(kHotkeysNotReloadedText) + "\n" +
                                       hotkeysFile().string() + " cannot be read (File too large)");
    bringToFront();
    type(app.mainWindow(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(unitReceives({kOne}));
}

// At start the refusal is said once on stderr, and the default keys act.
TEST_F(HotKeysTest, AStartWithARefusedFileSaysSoOnceAndUsesTheDefaultKeys) {
    std::filesystem::create_directories(settingsFolder);
    std::ofstream(hotkeysFile()) << "[Keypad]\n";
    std::filesystem::resize_file(hotkeysFile(), kLongestProfileBytes + 1);
    start();
    EXPECT_EQ(diagnostics.str(), "tessivane-remote: " + hotkeysFile().string() +
                                     " cannot be read (File too large); the default hot-keys "
                                     "are used\n");
    type(app.mainWindow(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(unitReceives({kOne}));
    EXPECT_EQ(std::filesystem::file_size(hotkeysFile()), kLongestProfileBytes + 1)
        << "the file the program could not read was written over";
}

TEST_F(HotKeysTest, OpenHandsTheWholePathToTheDesktopsOpener) {
    start();
    std::vector<std::filesystem::path> opened;
    app.setFileOpener([&](const std::filesystem::path& path) {
        opened.push_back(path);
        return true;
    });
    app.mainWindow()->triggerCommand(kCmdOpenHotkeyFile);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], hotkeysFile());
    EXPECT_NE(opened[0].string().find("Brindlewick's Tessivane Remote"), std::string::npos);
}

TEST_F(HotKeysTest, AnOpenerThatCannotStartIsReportedWithThePath) {
    start();
    app.setFileOpener([](const std::filesystem::path&) { return false; });
    QString shown;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        shown = box.text();
        MessageBoxWatcher::pressOk(box);
    });
    app.mainWindow()->triggerCommand(kCmdOpenHotkeyFile);
    EXPECT_TRUE(shown.contains(QString::fromStdString(hotkeysFile().string())))
        << shown.toStdString();
}

}  // namespace
}  // namespace tessivane::testing
