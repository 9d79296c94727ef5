// A box about a bad answer waits for the user's OK, and the link must not wait
// with it: the worker that found the bad dump goes on reading, and on JACK the
// audio system's process cycles go on for every client, ours included. The
// box stays open, unanswered, while the next good dump reaches the mirror.
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QtTest/QTest>

#include "app/remote_app.h"
#include "controller/user_messages.h"
#include "gui/screen_display.h"
#include "platform/rtmidi_ports.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "settings/settings_store.h"
#include "sim/midi_unit_server.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/e2e/display_shows_screen.h"
#include "tests/support/jack_port_names.h"
#include "tests/support/jack_server.h"

namespace tessivane::testing {
namespace {

// A share of the cycles the server's period promises: a loaded machine (two
// cores, sanitizers) loses some, a process thread held up loses them all.
constexpr double kLeastShareOfCycles = 0.25;
constexpr auto kCycleWindow = std::chrono::milliseconds(300);

// The visible box that says `text`, or null.
QMessageBox* visibleBoxSaying(const char* text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->text() == QString::fromUtf8(text)) {
            return box;
        }
    }
    return nullptr;
}

::testing::AssertionResult isOpenAndUnanswered(const QPointer<QMessageBox>& box) {
    if (box.isNull()) {
        return ::testing::AssertionFailure() << "the box is gone";
    }
    if (!box->isVisible()) {
        return ::testing::AssertionFailure() << "the box was closed";
    }
    if (box->clickedButton() != nullptr) {
        return ::testing::AssertionFailure() << "a button of the box was pressed";
    }
    return ::testing::AssertionSuccess();
}

// What each link does around the box; the test's steps are the same for both.
class BoxDoesNotStopMirror : public ::testing::Test {
  protected:
    void TearDown() override {
        app.reset();
        // The boxes shut down with the program are deleted once posted events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScreenBitmapDisplay& display() const { return app->panel()->screenDisplay(); }
    bool displayShowsUnitScreen() const { return displayShowsScreen(display(), unit.screen()); }

    // One bad answer raises the box; with the box open, a key changes the
    // unit's screen and the next answer's good dump is mirrored.
    // `badAnswerSent` runs once the unit has sent the bad answer, `boxOpen`
    // once its box is on screen.
    void badAnswerThenGoodDump(const std::function<void()>& badAnswerSent,
                               const std::function<void()>& boxOpen) {
        ASSERT_EQ(visibleBoxSaying(kUnexpectedScreenData), nullptr);
        unit.setMisbehaviour({sim::Misbehaviour::WrongSizeField, 0, 1});
        const int requests = unit.screenRequestCount();
        app->controller()->scheduleScreenRequest(0);
        ASSERT_TRUE(processEventsUntil([&] { return unit.screenRequestCount() > requests; }));
        badAnswerSent();
        ASSERT_TRUE(
            processEventsUntil([&] { return visibleBoxSaying(kUnexpectedScreenData) != nullptr; }));
        const QPointer<QMessageBox> box = visibleBoxSaying(kUnexpectedScreenData);
        boxOpen();

        const MonoBitmap before = unit.screen();
        const std::uint64_t installed = display().imagesInstalled();
        app->controller()->press(kProgram);
        ASSERT_TRUE(processEventsUntil([&] { return unit.screen().bytes != before.bytes; }));
        app->controller()->scheduleScreenRequest(0);
        EXPECT_TRUE(processEventsUntil([&] {
            return display().imagesInstalled() > installed && displayShowsUnitScreen();
        })) << display().imagesInstalled() - installed
            << " screens installed since the box";
        EXPECT_TRUE(isOpenAndUnanswered(box));
        EXPECT_EQ(box.data(), visibleBoxSaying(kUnexpectedScreenData));
    }

    ScopedConfigHome configHome;
    sim::SimulatedUnit unit;
    std::unique_ptr<RemoteApp> app;
};

class SerialBoxDoesNotStopMirror : public BoxDoesNotStopMirror {
  protected:
    void SetUp() override {
        writeSerialSettings(settingsFolderFor(configHome.path()), server.slaveName());
        app = std::make_unique<RemoteApp>();
        ASSERT_TRUE(app->startWithUserSettings());
        app->controller()->scheduleScreenRequest(0);
        ASSERT_TRUE(processEventsUntil([&] { return displayShowsUnitScreen(); }));
    }

    sim::PtyUnitServer server{unit};
};

TEST_F(SerialBoxDoesNotStopMirror, TheDumpAfterABadOneIsMirroredWhileItsBoxIsOpen) {
    badAnswerThenGoodDump([] {}, [] {});
}

// A JACK client of the test's own, counting the server's process cycles.
class CycleCounter {
  public:
    CycleCounter() {
        client_ = jack_client_open(ScopedJackServer::uniqueClientName("cycles").c_str(),
                                   JackNoStartServer, nullptr);
        if (client_ != nullptr) {
            jack_set_process_callback(client_, &CycleCounter::process, this);
            active_ = jack_activate(client_) == 0;
        }
    }
    ~CycleCounter() {
        if (client_ != nullptr) {
            if (active_) {
                jack_deactivate(client_);
            }
            jack_client_close(client_);
        }
    }
    CycleCounter(const CycleCounter&) = delete;
    CycleCounter& operator=(const CycleCounter&) = delete;

    bool isActive() const { return active_; }
    std::uint64_t cycles() const { return cycles_.load(); }
    std::chrono::duration<double> period() const {
        return std::chrono::duration<double>(static_cast<double>(jack_get_buffer_size(client_)) /
                                             jack_get_sample_rate(client_));
    }

  private:
    static int process(jack_nframes_t, void* self) {
        static_cast<CycleCounter*>(self)->cycles_.fetch_add(1);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    bool active_ = false;
    std::atomic<std::uint64_t> cycles_{0};
};

class MidiBoxDoesNotStopMirror : public BoxDoesNotStopMirror {
  protected:
    void SetUp() override {
        TESSIVANE_REQUIRE_JACK(jack);
        unitClients = openRtMidiClients(ScopedJackServer::uniqueClientName("unit-in"),
                                        ScopedJackServer::uniqueClientName("unit-out"));
        ASSERT_TRUE(unitClients.input && unitClients.output);
        ASSERT_TRUE(unitClients.input->openVirtualPort("in"));
        ASSERT_TRUE(unitClients.output->openVirtualPort("out"));
        server =
            std::make_unique<sim::MidiUnitServer>(unit, *unitClients.input, *unitClients.output);
        startRemote();
        waitForLink();
    }

    void TearDown() override {
        BoxDoesNotStopMirror::TearDown();
        server.reset();
    }

    void startRemote() {
        AppSettings stored;
        stored.mode = "SYSEX";
        stored.midiInDevice = portNamed(unitClients.input->portNames(), "unit-out");
        stored.midiOutDevice = portNamed(unitClients.output->portNames(), "unit-in");
        ASSERT_NE(stored.midiInDevice.view(), "");
        ASSERT_NE(stored.midiOutDevice.view(), "");
        const auto folder = settingsFolderFor(configHome.path());
        ASSERT_TRUE(createSettingsFolder(folder));
        ASSERT_TRUE(writeSettingsFile(stored, folder / "settings.ini"));
        ::setenv(kMidiClientVariable, ScopedJackServer::uniqueClientName("remote").c_str(), 1);
        app = std::make_unique<RemoteApp>();
        ASSERT_TRUE(app->startWithUserSettings());
        ASSERT_EQ(app->linkMode(), LinkMode::Sysex);
        ASSERT_EQ(app->settings().midiInDevice, stored.midiInDevice);
    }

    // JACK joins ports some periods after it is asked to and drops what is
    // sent before: screen requests go until a dump has come back whole.
    void waitForLink() {
        for (int attempt = 0; attempt < 30; ++attempt) {
            app->controller()->scheduleScreenRequest(0);
            if (QTest::qWaitFor([&] { return displayShowsUnitScreen(); }, 1000)) {
                return;
            }
        }
        FAIL() << "no dump came back over MIDI";
    }

    // Our client's cycles wait for the remote's callbacks, so a remote
    // callback held up by the box would stop the count.
    ScopedJackServer jack{JackCycles::Synchronous};
    MidiClients unitClients;
    std::unique_ptr<sim::MidiUnitServer> server;
};

TEST_F(MidiBoxDoesNotStopMirror, TheDumpAfterABadOneIsMirroredAndJackRunsOnWhileItsBoxIsOpen) {
    CycleCounter counter;
    ASSERT_TRUE(counter.isActive());
    ASSERT_TRUE(processEventsUntil([&] { return counter.cycles() > 0; }));

    std::uint64_t cyclesAtBadAnswer = 0;
    badAnswerThenGoodDump(
        [&] { cyclesAtBadAnswer = counter.cycles(); },
        [&] {
            // The box may come up within the period that brought the dump.
            EXPECT_TRUE(processEventsUntil([&] { return counter.cycles() > cyclesAtBadAnswer; }))
                << "no process cycle since the bad dump was sent";
            const std::uint64_t first = counter.cycles();
            const auto start = std::chrono::steady_clock::now();
            QTest::qWait(static_cast<int>(kCycleWindow.count()));
            const std::chrono::duration<double> window = std::chrono::steady_clock::now() - start;
            const double promised = window / counter.period();
            const std::uint64_t counted = counter.cycles() - first;
            EXPECT_GE(static_cast<double>(counted), kLeastShareOfCycles * promised)
                << counted << " process cycles in " << window.count() << " s with the box open, of "
                << promised;
        });
}

}  // namespace
}  // namespace tessivane::testing
