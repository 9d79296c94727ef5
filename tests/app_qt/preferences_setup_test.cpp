// Eventide > Setup in the whole program: the dialog it opens, settings.ini
// after OK, a stable serial device name kept for the next start, and the
// audio stream started (or not) at start-up.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "app/remote_app.h"
#include "app/settings_store.h"
#include "platform/settings_folder.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/jack_server.h"

namespace tessivane::testing {
namespace {

class PreferencesSetupTest : public ::testing::Test {
  protected:
    std::filesystem::path settingsFile() const { return settingsFolder / "settings.ini"; }

    ScopedConfigHome configHome;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
};

// Runs `drive` on the Preferences dialog once Setup has opened it.
void whenPreferencesOpen(const std::function<void(PreferencesDialog&)>& drive) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        if (auto* dialog = dynamic_cast<PreferencesDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            drive(*dialog);
        }
    });
    timer->start(10);
}

void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

TEST_F(PreferencesSetupTest, AStableSerialNameChosenIsStoredWholeAndReopenedAtTheNextStart) {
    ScratchFolder dev;
    const std::filesystem::path byId =
        dev.path() / "serial" / "by-id" / "usb-Brindlewick_H8000_Cable_0001-if00-port0";
    std::filesystem::create_directories(byId.parent_path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit, {byId});
    {
        RemoteApp app;
        app.setSerialPortFolders({dev.path(), dev.path() / "no-sys"});
        ASSERT_TRUE(app.startWithUserSettings());
        bool driven = false;
        whenPreferencesOpen([&](PreferencesDialog& dialog) {
            EXPECT_EQ(app.settings().hotkeysEnabled.get(), 0);
            choose(dialog.list(kPrefMode), "SERIAL");
            choose(dialog.list(kPrefPort), QString::fromStdString(byId.string()));
            dialog.button(kPrefOk)->click();
            driven = true;
        });
        app.mainWindow()->triggerCommand(kCmdSetup);
        ASSERT_TRUE(driven);
        EXPECT_EQ(app.linkMode(), LinkMode::Serial);
        EXPECT_TRUE(app.controller()->serialPort().isOpen());
        EXPECT_EQ(app.settings().hotkeysEnabled.get(), 1);
        AppSettings saved;
        readSettingsFile(saved, settingsFile());
        EXPECT_EQ(saved.serialPort, byId.string());
        EXPECT_EQ(saved.mode, "SERIAL");
        app.shutDown();
    }
    RemoteApp next;
    ASSERT_TRUE(next.startWithUserSettings());
    EXPECT_EQ(next.settings().serialPort, byId.string());
    EXPECT_TRUE(next.controller()->serialPort().isOpen());
}

TEST_F(PreferencesSetupTest, CancelWritesNoSettings) {
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    const std::string before = fileText(settingsFile());
    whenPreferencesOpen([](PreferencesDialog& dialog) {
        choose(dialog.list(kPrefBaudRate), "9600");
        dialog.button(kPrefCancel)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    EXPECT_EQ(app.settings().baudRate, "9600");
    EXPECT_EQ(fileText(settingsFile()), before);
}

// A new settings file has the output disabled; a stored enabled output on
// JACK starts the stream before the window opens, and shutdown ends it.
TEST_F(PreferencesSetupTest, StartUpStartsTheStreamOnlyWhenOutputIsEnabled) {
    ScopedJackServer jack;
    ASSERT_TRUE(jack.isRunning());
    {
        RemoteApp fresh;
        ASSERT_TRUE(fresh.startWithUserSettings());
        AppSettings saved;
        readSettingsFile(saved, settingsFile());
        EXPECT_EQ(saved.disableOutput, 1);
        ASSERT_NE(fresh.audioSetup().backend(), nullptr);
        EXPECT_FALSE(fresh.audioSetup().backend()->isStreamOpen());
    }
    AppSettings stored;
    stored.audioDriver = 1;
    stored.audioInDevice = "system";
    stored.audioOutDevice = "system";
    stored.sampleRate = "48000";
    stored.disableOutput = 0;
    ASSERT_TRUE(writeSettingsFile(stored, settingsFile()));
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    EXPECT_TRUE(app.audioSetup().backend()->isStreamRunning());
    app.shutDown();
    EXPECT_FALSE(app.audioSetup().backend()->isStreamOpen());
}

}  // namespace
}  // namespace tessivane::testing
