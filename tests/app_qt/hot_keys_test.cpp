// The keyboard hot-keys in the whole window program: hotkeys.ini written on
// the first start, keys typed into the program's windows reaching the unit,
// the hot-key file commands, and the dialogs that hold hot-keys off.
#include <gtest/gtest.h>

#include <fstream>

#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/remote_app.h"
#include "hotkeys/hot_key_file.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

constexpr int kFive = 28;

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
    bool unitReceives(std::vector<int> keys) {
        return processEventsUntil([&] { return unit.receivedKeys() == keys; });
    }
    std::filesystem::path hotkeysFile() const { return settingsFolder / "hotkeys.ini"; }

    ScopedConfigHome configHome;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server{unit};
    RemoteApp app;
};

TEST_F(HotKeysTest, TheFirstStartWritesTheDefaultFileWhoseKeysAct) {
    start();
    EXPECT_EQ(fileText(hotkeysFile()), defaultHotKeyFileText());
    EXPECT_EQ(app.hotKeys().path(), hotkeysFile());

    type(app.mainWindow(), Qt::Key_5);  // the main row's 5 is no hot-key
    type(app.mainWindow(), Qt::Key_5, Qt::KeypadModifier);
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

TEST_F(HotKeysTest, NoHotKeyActsWhilePreferencesIsOpenAndClosingItRestoresTheSwitch) {
    start();
    bool driven = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = dynamic_cast<PreferencesDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isActiveWindow()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        type(dialog, Qt::Key_5, Qt::KeypadModifier);
        QTest::qWait(200);
        dialog->button(kPrefCancel)->click();
        driven = true;
    });
    timer->start(10);
    app.mainWindow()->triggerCommand(kCmdSetup);
    ASSERT_TRUE(driven);
    EXPECT_EQ(app.settings().hotkeysEnabled.get(), 1);
    bringToFront();
    type(app.mainWindow(), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(unitReceives({kOne}));
    QTest::qWait(200);
    EXPECT_EQ(unit.receivedKeys(), std::vector<int>{kOne})
        << "keypad 5, typed into the dialog, reached the unit once it closed";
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
