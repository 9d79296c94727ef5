// Eventide > Program Change in the whole program against a simulated unit on
// a pseudo-terminal: the keys and the screen request that reach the unit, the
// pauses between them as the unit saw them, a window that stays alive
// meanwhile, Preferences opened over the dialog, and a quit mid-sequence.
// The exact pauses are the controller's, checked there on a fake clock; here
// only the long ones are measured, from below.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/remote_app.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kTwo = kOne + 1;
constexpr int kFour = kOne + 3;
const std::vector<std::uint8_t> kScreenRequestBytes{0xF0, 0x1C, 0x70, 0x00, 0x18, 0xF7};

std::vector<int> keysFor42() {
    std::vector<int> keys(20, kCancel);
    keys.insert(keys.end(), {kProgram, kFour, kTwo, kEnter, kSelect, kParameter});
    return keys;
}

class ProgramChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeSerialSettings(settingsFolder, server.slaveName());
        ASSERT_TRUE(app.startWithUserSettings());
        // Whatever the start-up asked for is not part of a program change.
        QTest::qWait(300);
        before = unit.receivedMessages().size();
    }

    ProgramChangeDialog* openDialog() {
        app.mainWindow()->triggerCommand(kCmdProgramChange);
        return app.programChangeWindow();
    }
    void go(ProgramChangeDialog* dialog, const char* number) {
        QTest::keyClicks(dialog->numberField(), number);
        dialog->goButton()->click();
    }
    // What reached the unit since start-up.
    std::vector<std::vector<std::uint8_t>> newMessages() const {
        const auto all = unit.receivedMessages();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    std::vector<Clock::time_point> newMessageTimes() const {
        const auto all = unit.receivedMessageTimes();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    std::uint8_t hotkeysSwitch() const { return app.settings().hotkeysEnabled.get(); }

    ScopedConfigHome configHome;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server{unit};
    RemoteApp app;
    std::size_t before = 0;
};

TEST_F(ProgramChangeTest, GoKeysInTheNumberWhileTheWindowsStayAlive) {
    ProgramChangeDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<Clock::time_point> ticks;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    ticker.start(20);

    go(dialog, "42");
    ASSERT_TRUE(processEventsUntil([&] { return newMessages().size() == 27; }));
    const auto messages = newMessages();
    EXPECT_EQ(messages.back(), kScreenRequestBytes);
    const std::vector<int> keys = unit.receivedKeys();
    ASSERT_GE(keys.size(), 26u);
    EXPECT_EQ(std::vector<int>(keys.end() - 26, keys.end()), keysFor42());
    ASSERT_TRUE(processEventsUntil([&] { return dialog->goButton()->isEnabled(); }));
    EXPECT_EQ(app.programChangeWindow(), dialog) << "the dialog stays for the next number";

    // Message 19 is the last Cancel, 25 Parameter, 26 the screen request.
    // The 10 ms pauses are too short to see through a pty on a loaded machine.
    const auto at = newMessageTimes();
    struct Gap {
        int from;
        int to;
        milliseconds atLeast;
    };
    for (const Gap& gap : {Gap{20, 21, milliseconds(180)}, Gap{24, 25, milliseconds(180)},
                           Gap{25, 26, milliseconds(1900)}}) {
        EXPECT_GE(at[gap.to] - at[gap.from], gap.atLeast) << gap.from << " to " << gap.to;
    }
    const bool tickedInTheLongPause = std::any_of(
        ticks.begin(), ticks.end(), [&](auto tick) { return tick > at[25] && tick < at[26]; });
    EXPECT_TRUE(tickedInTheLongPause) << "the GUI thread waited out the sequence";
}

TEST_F(ProgramChangeTest, ASecondCommandLeavesOneDialog) {
    ProgramChangeDialog* dialog = openDialog();
    EXPECT_EQ(openDialog(), dialog);
    EXPECT_EQ(app.mainWindow()->findChildren<ProgramChangeDialog*>().size(), 1);

    dialog->reject();
    ASSERT_TRUE(processEventsUntil([&] { return app.programChangeWindow() == nullptr; }));
    ProgramChangeDialog* next = openDialog();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(hotkeysSwitch(), 0);
}

// A command that writes settings.ini while the dialog holds hot-keys off
// stores the user's switch: a quit with the dialog open must not start the
// next run with hot-keys off.
TEST_F(ProgramChangeTest, SettingsWrittenWhileTheDialogIsOpenKeepTheUsersHotKeySwitch) {
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_EQ(hotkeysSwitch(), 0);
    const std::uint8_t numbersBefore = app.settings().updateOn[UpdateGroup::Numbers].get();
    app.mainWindow()->triggerCommand(kCmdFirstScreenUpdateGroup);
    AppSettings stored;
    readSettingsFile(stored, settingsFolder / "settings.ini");
    EXPECT_EQ(stored.hotkeysEnabled.get(), 1);
    EXPECT_NE(stored.updateOn[UpdateGroup::Numbers].get(), numbersBefore)
        << "the command's own change is written";
}

// Preferences, its Apply included, gives back only its own hold.
TEST_F(ProgramChangeTest, PreferencesOverTheDialogLeavesHotKeysOffUntilTheDialogCloses) {
    ProgramChangeDialog* dialog = openDialog();
    bool driven = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* preferences = dynamic_cast<PreferencesDialog*>(QApplication::activeModalWidget());
        if (preferences == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        preferences->button(PreferencesControl::Apply)->click();
        EXPECT_EQ(hotkeysSwitch(), 0);
        preferences->button(PreferencesControl::Cancel)->click();
        driven = true;
    });
    timer->start(10);
    app.mainWindow()->triggerCommand(kCmdSetup);
    ASSERT_TRUE(driven);
    EXPECT_EQ(hotkeysSwitch(), 0);
    dialog->reject();
    EXPECT_EQ(hotkeysSwitch(), 1);
}

// Shutdown ends the sequence in its pause instead of waiting it out: the
// screen request at its end never leaves.
TEST_F(ProgramChangeTest, QuittingMidSequenceEndsItWithoutItsScreenRequest) {
    go(openDialog(), "42");
    ASSERT_TRUE(processEventsUntil([&] {
        const auto keys = unit.receivedKeys();
        return !keys.empty() && keys.back() == kParameter;
    }));
    const int requestsBefore = unit.screenRequestCount();
    app.shutDown();
    QTest::qWait(300);
    EXPECT_EQ(unit.screenRequestCount(), requestsBefore);
    EXPECT_EQ(hotkeysSwitch(), 1);
}

}  // namespace
}  // namespace tessivane::testing
