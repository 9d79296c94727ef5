// Eventide > Setup in the whole program: the dialog it opens, settings.ini
// after OK, a stable serial device name kept for the next start, an Apply
// that reopens the port without holding up the window, and the audio stream
// started (or not) at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "app/remote_app.h"
#include "gui/download_progress_bar.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/preferences_driver.h"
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

void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

constexpr int kBypassKey = kBypass;  // asks for no screen: nothing else crosses the line

// A press through the remote's link arrives at the unit.
bool reachesTheUnit(RemoteApp& app, const sim::SimulatedUnit& unit) {
    const std::size_t before = unit.receivedKeys().size();
    app.controller()->press(kBypassKey);
    return processEventsUntil([&] {
        const auto keys = unit.receivedKeys();
        return keys.size() > before && keys.back() == kBypassKey;
    });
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
            choose(dialog.list(PreferencesControl::Mode), "SERIAL");
            choose(dialog.list(PreferencesControl::Port), QString::fromStdString(byId.string()));
            dialog.button(PreferencesControl::Ok)->click();
            driven = true;
        });
        app.mainWindow()->triggerCommand(kCmdSetup);
        ASSERT_TRUE(driven);
        EXPECT_EQ(app.linkMode(), LinkMode::Serial);
        // The serial worker opens the port a moment after OK.
        EXPECT_TRUE(processEventsUntil([&] { return isOpenInThisProcess(byId.string()); }));
        EXPECT_TRUE(reachesTheUnit(app, unit));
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
    EXPECT_TRUE(isOpenInThisProcess(byId.string())) << "opened at start-up, before the window";
    EXPECT_TRUE(reachesTheUnit(next, unit));
}

// The serial worker owns the port: an Apply that reopens it while a dump
// comes in slowly hands the reopen over, and the GUI thread goes on at once.
// A timer ticking every 5 ms measures the event loop for a second from the
// click on: it never goes 50 ms without a tick.
TEST_F(PreferencesSetupTest, ApplyWhileADumpComesInLeavesTheEventLoopRunning) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    sim::SimulatedUnit unit;
    sim::PtyUnitServerOptions slowLine;
    slowLine.bytesPerSecond = 1500;  // a dump takes 2.6 s
    sim::PtyUnitServer server(unit, slowLine);
    writeSerialSettings(settingsFolder, server.slaveName());
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    // Opening Preferences opens MIDI and audio, which on a busy machine can
    // outlast a whole dump; the dump starts once the dialog is up. Its first
    // painting is no part of the Apply either.
    PreferencesDialog dialog(app.preferencesContext(), app.mainWindow());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const ScreenDownloadProgressBarControl& progress = app.panel()->progressBar();
    app.controller()->scheduleScreenRequest(0);
    ASSERT_TRUE(processEventsUntil([&] { return progress.percentage() > 0; }));
    std::vector<Clock::time_point> ticks;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    ticker.start(5);
    Clock::time_point clicked;
    int percentAtClick = 0;
    QTimer::singleShot(0, [&] {
        percentAtClick = progress.percentage();
        clicked = Clock::now();
        dialog.button(PreferencesControl::Apply)->click();
    });
    QEventLoop loop;
    QTimer::singleShot(1100, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();

    EXPECT_GT(percentAtClick, 0) << "the dump was not under way at the click";
    EXPECT_LT(percentAtClick, 100) << "the dump was not under way at the click";
    Clock::time_point last = clicked;
    milliseconds longest{0};
    for (const Clock::time_point tick : ticks) {
        if (tick <= clicked || tick > clicked + milliseconds(1000)) {
            continue;
        }
        longest = std::max(longest, std::chrono::duration_cast<milliseconds>(tick - last));
        last = tick;
    }
    longest = std::max(
        longest, std::chrono::duration_cast<milliseconds>(clicked + milliseconds(1000) - last));
    std::cout << "measured: longest gap between ticks after Apply " << longest.count() << " ms"
              << std::endl;
    EXPECT_LE(longest, milliseconds(50));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(visibleMessageBox(), nullptr);

    // The reopened line carries presses and dumps.
    dialog.reject();
    EXPECT_TRUE(reachesTheUnit(app, unit));
}

TEST_F(PreferencesSetupTest, CancelWritesNoSettings) {
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    const std::string before = fileText(settingsFile());
    whenPreferencesOpen([](PreferencesDialog& dialog) {
        choose(dialog.list(PreferencesControl::BaudRate), "9600");
        dialog.button(PreferencesControl::Cancel)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    EXPECT_EQ(app.settings().baudRate, "9600");
    EXPECT_EQ(fileText(settingsFile()), before);
}

// A new settings file has the output disabled, and no audio API is made; a
// stored enabled output on JACK starts the stream before the window opens,
// and shutdown ends it.
TEST_F(PreferencesSetupTest, StartUpStartsTheStreamOnlyWhenOutputIsEnabled) {
    ScopedJackServer jack;
    ASSERT_TRUE(jack.isRunning());
    {
        RemoteApp fresh;
        ASSERT_TRUE(fresh.startWithUserSettings());
        AppSettings saved;
        readSettingsFile(saved, settingsFile());
        EXPECT_EQ(saved.disableOutput, 1);
        EXPECT_EQ(fresh.audioSetup().backend(), nullptr);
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
