// Start-up and the program as a whole: the settings folder, the serial link
// opened before the window, the exit codes and the command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QProcess>

#include "app/remote_app.h"
#include "controller/serial_link.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/jack_server.h"
#include "tests/support/recording_traffic_log.h"
#include "update/app_version.h"

namespace tessivane::testing {
namespace {

// Points the user's configuration folder at a scratch folder for one test.
class StartupTest : public ::testing::Test {
  protected:
    std::filesystem::path settingsFile() const { return settingsFolder / "settings.ini"; }

    ScopedConfigHome configHome;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
};

TEST_F(StartupTest, FirstRunCreatesTheFoldersAndWritesEveryKey) {
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    ASSERT_TRUE(std::filesystem::is_regular_file(settingsFile()));
    AppSettings saved;
    readSettingsFile(saved, settingsFile());
    EXPECT_EQ(saved, AppSettings{});
    EXPECT_EQ(std::filesystem::status(settingsFile()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "it comes to hold the web remote's secret";
    EXPECT_EQ(app.linkMode(), LinkMode::None);
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
}

TEST_F(StartupTest, SerialFailureIsShownBeforeTheMainWindowAndStartUpGoesOn) {
    AppSettings stored;
    stored.mode = "SERIAL";
    stored.serialPort = "ttyNoSuchPort42";
    ASSERT_TRUE(createSettingsFolder(settingsFolder));
    ASSERT_TRUE(writeSettingsFile(stored, settingsFile()));

    RemoteApp app;
    std::vector<std::string> texts;
    bool windowExistedAtBox = true;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        texts.push_back(box.text().toStdString());
        windowExistedAtBox = app.mainWindow() != nullptr;
        MessageBoxWatcher::pressOk(box);
    });
    ASSERT_TRUE(app.startWithUserSettings());
    EXPECT_EQ(texts, std::vector<std::string>{std::string(kFailedToOpenSerialPort) +
                                              "\nttyNoSuchPort42 does not exist"});
    EXPECT_FALSE(windowExistedAtBox);
    EXPECT_EQ(app.linkMode(), LinkMode::Serial);
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
}

// The stored port is a real line a serial link could open: it stays closed.
TEST_F(StartupTest, StoredSysexModeSelectsTheSysexLinkAndOpensNoPort) {
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit);
    AppSettings stored;
    stored.mode = "SYSEX";
    stored.serialPort = server.slavePath();
    ASSERT_TRUE(createSettingsFolder(settingsFolder));
    ASSERT_TRUE(writeSettingsFile(stored, settingsFile()));
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    EXPECT_EQ(app.linkMode(), LinkMode::Sysex);
    EXPECT_EQ(app.controller()->linkMode(), LinkMode::Sysex);
    EXPECT_FALSE(isOpenInThisProcess(server.slavePath()));
}

// No ALSA sequencer (none on these machines) and no JACK server: the MIDI
// objects are absent or have no ports, there is nothing to choose, and the
// window opens all the same, its keys going nowhere without a crash.
TEST_F(StartupTest, WithoutAnyMidiSystemTheWindowStillOpens) {
    ::setenv("JACK_DEFAULT_SERVER", ScopedJackServer::uniqueClientName("no-server").c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);  // nor may the JACK library start one
    AppSettings stored;
    stored.mode = "SYSEX";
    stored.midiInDevice = "unit:out";
    ASSERT_TRUE(createSettingsFolder(settingsFolder));
    ASSERT_TRUE(writeSettingsFile(stored, settingsFile()));

    RecordingTrafficLog traffic;
    RemoteApp app;
    app.setTrafficLog(&traffic);
    ASSERT_TRUE(app.startWithUserSettings());
    const auto noPorts = [](const std::vector<std::string>& names) {
        return names.empty() || names == std::vector<std::string>{kMidiPortOff};
    };
    EXPECT_TRUE(noPorts(app.midiSetup().midiInputPortNames()));
    EXPECT_TRUE(noPorts(app.midiSetup().midiOutputPortNames()));
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    app.controller()->press(*keyIndexByName("Levels"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = traffic.lines();
            return std::find(lines.begin(), lines.end(), "-> key Levels") != lines.end();
        },
        15000));
    EXPECT_EQ(visibleMessageBox(), nullptr);
    QTimer::singleShot(0, [&] { app.mainWindow()->close(); });
    EXPECT_EQ(app.run(), 0);
}

// Closing the window ends the loop; the controller and its threads are gone
// after shutdown, and settings.ini is left as start-up wrote it.
TEST_F(StartupTest, ClosingTheWindowEndsTheLoopWithoutWritingSettings) {
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    const std::string written = fileText(settingsFile());
    QTimer::singleShot(0, [&] { app.mainWindow()->close(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.controller(), nullptr);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_EQ(app.panel(), nullptr);
    EXPECT_EQ(fileText(settingsFile()), written);
}

// File > Quit, from its menu item or as Ctrl+Q typed into the window, ends
// the program as closing the window does.
TEST_F(StartupTest, QuitEndsTheLoopAsClosingTheWindowDoes) {
    const struct {
        const char* way;
        std::function<void(MainWindow&)> quit;
    } ways[] = {
        {"the menu item", [](MainWindow& window) { window.action(kCmdQuit)->trigger(); }},
        {"Ctrl+Q",
         [](MainWindow& window) {
             QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        RemoteApp app;
        ASSERT_TRUE(app.startWithUserSettings());
        MainWindow& window = *app.mainWindow();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const std::string written = fileText(settingsFile());
        QTimer::singleShot(0, [&] { way.quit(window); });
        // Ends a loop the command left running, so that the failure shows.
        bool stillRunning = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stillRunning = true;
            app.requestQuit();
        });
        guard.start(15000);
        EXPECT_EQ(app.run(), 0);
        EXPECT_FALSE(stillRunning);
        EXPECT_EQ(app.mainWindow(), nullptr);
        EXPECT_EQ(fileText(settingsFile()), written);
    }
}

TEST_F(StartupTest, DemoRunsOnTheSimulatedUnitWithoutTouchingTheSettingsFolder) {
    RemoteApp app;
    app.startDemo();
    EXPECT_EQ(app.linkMode(), LinkMode::Serial);
    EXPECT_TRUE(isOpenInThisProcess(app.settings().serialPort.str()));
    EXPECT_FALSE(app.settingsPath().has_value());
    EXPECT_FALSE(std::filesystem::exists(settingsFolder));
    app.mainWindow()->triggerCommand(kCmdToggleAllGroups);
    EXPECT_FALSE(std::filesystem::exists(settingsFolder));
}

// The link comes first, then the press and the screen that follows it.
TEST_F(StartupTest, DemoReportsItsTrafficToTheLog) {
    RecordingTrafficLog traffic;
    RemoteApp app;
    app.setTrafficLog(&traffic);
    app.startDemo();
    app.controller()->press(*keyIndexByName("Program"));
    const RecordingTrafficLog::Lines expected{"# serial " + app.settings().serialPort.str(),
                                              "-> key Program", "-> screen request",
                                              "<- dump of 3872 bytes"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return traffic.lines().size() >= expected.size(); }, 20000));
    EXPECT_EQ(traffic.lines(), expected);
    app.shutDown();
}

// The program itself, in a child process.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment,
                      const std::function<void(QProcess&)>& whileRunning = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(TESSIVANE_REMOTE_PATH), arguments);
    EXPECT_TRUE(process.waitForStarted(15000));
    if (whileRunning) {
        whileRunning(process);
    }
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// The program's own lines on a stream, without what Qt says there itself
// (such as its note on a missing XDG_RUNTIME_DIR).
std::vector<std::string> ownLines(const std::string& stream) {
    std::vector<std::string> lines;
    std::istringstream in(stream);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("tessivane-remote")) {
            lines.push_back(line);
        }
    }
    return lines;
}

QProcessEnvironment offscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

TEST(RemoteProgram, VersionAndHelp) {
    const ProgramRun version = runProgram({"--version"}, offscreenEnvironment());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string(kVersionText) + "\n");
    const ProgramRun help = runProgram({"--help"}, offscreenEnvironment());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--demo"), std::string::npos);
}

// A mistaken command line names what was not understood, then shows the usage.
TEST(RemoteProgram, UnknownArgumentIsNamed) {
    const struct {
        const char* argument;
        const char* said;
    } cases[] = {
        {"--bogus", "tessivane-remote: unknown option: \"--bogus\""},
        {"demo", "tessivane-remote: unexpected argument: \"demo\""},
        {"--log-traffic", "tessivane-remote: --log-traffic needs a file"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram({c.argument}, offscreenEnvironment());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(ownLines(run.errors), std::vector<std::string>{c.said});
        EXPECT_NE(run.errors.find("usage: tessivane-remote"), std::string::npos);
    }
}

// With too few file descriptors for a pseudo-terminal the demo cannot start:
// the failure escapes start-up and must end the program with a failing status
// and its reason, not as a normal exit. Six descriptors leave Qt's offscreen
// platform room to start and none for the pseudo-terminal.
TEST(RemoteProgram, FailureEscapingStartUpEndsWithAFailingStatusAndItsReason) {
#ifdef TESSIVANE_UNDEFINED_SANITIZER
    GTEST_SKIP() << "UBSan's type checks need file descriptors of their own: starved of them "
                    "they report faults that are not there and end the program first. The plain "
                    "and thread builds run this test.";
#endif
    QProcess process;
    process.setProcessEnvironment(offscreenEnvironment());
    process.setChildProcessModifier([] {
        const rlimit few{6, 6};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    process.start(QString::fromUtf8(TESSIVANE_REMOTE_PATH), {"--demo"});
    ASSERT_TRUE(process.waitForStarted(15000));
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "the demo started although no pseudo-terminal could be had";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    const auto lines = ownLines(process.readAllStandardError().toStdString());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("tessivane-remote: ")) << lines[0];
}

// A relative XDG_CONFIG_HOME counts as unset.
TEST(RemoteProgram, NoConfigurationFolderLocationEndsWithExitCodeOneAndSaysWhy) {
    for (const char* configHome : {"", "relative/config"}) {
        SCOPED_TRACE(configHome);
        QProcessEnvironment environment = offscreenEnvironment();
        environment.remove("HOME");
        environment.remove("XDG_CONFIG_HOME");
        if (*configHome != '\0') {
            environment.insert("XDG_CONFIG_HOME", configHome);
        }
        const ProgramRun run = runProgram({}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(ownLines(run.errors), std::vector<std::string>{kNoConfigFolderMessage});
    }
}

// SIGTERM and SIGINT end the program as closing its window does.
TEST(RemoteProgram, QuitSignalsEndTheProgramWithExitCodeZero) {
    ScratchFolder scratch;
    QProcessEnvironment environment = offscreenEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(scratch.path().string()));
    const auto settingsFile = settingsFolderFor(scratch.path()) / "settings.ini";
    for (int signal : {SIGTERM, SIGINT}) {
        std::string written;
        const ProgramRun run = runProgram({}, environment, [&](QProcess& process) {
            // settings.ini is written before the window opens and the loop runs.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return std::filesystem::exists(settingsFile); }, 30000));
            QTest::qWait(500);
            written = fileText(settingsFile);
            ::kill(static_cast<pid_t>(process.processId()), signal);
        });
        EXPECT_EQ(run.exitCode, 0) << signal;
        EXPECT_EQ(fileText(settingsFile), written) << signal;
    }
}

}  // namespace
}  // namespace tessivane::testing
