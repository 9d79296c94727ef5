// File > Check for Updates in the running program, against a scripted server
// on the loopback named in settings.ini: the window takes no input while the
// check runs, the GUI thread keeps serving events, and the server's text
// comes up in a plain-text box.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/remote_app.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/loopback_http_server.h"

namespace tessivane::testing {
namespace {

struct SeenBox {
    std::string caption;
    std::string text;
    Qt::TextFormat format = Qt::AutoText;
    bool windowEnabled = true;
};

class UpdateCheckWindowTest : public ::testing::Test {
  protected:
    void start(const LoopbackHttpServer& server) {
        AppSettings stored;
        stored.updateHost = server.host();
        const auto folder = settingsFolderFor(configHome.path());
        ASSERT_TRUE(createSettingsFolder(folder));
        ASSERT_TRUE(writeSettingsFile(stored, folder / "settings.ini"));
        ASSERT_TRUE(app.startWithUserSettings());
    }
    MainWindow& window() { return *app.mainWindow(); }
    bool checkEnded() { return !app.updateCheck()->isBusy(); }

    ScopedConfigHome configHome;
    RemoteApp app;
};

TEST_F(UpdateCheckWindowTest, ServersTextIsShownAsPlainTextOnceTheCheckEnds) {
    LoopbackHttpServer server(
        LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\nV: <b>1.3</b> is out", true));
    start(server);
    std::vector<SeenBox> boxes;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        boxes.push_back({box.windowTitle().toStdString(), box.text().toStdString(),
                         box.textFormat(), window().isEnabled()});
        MessageBoxWatcher::pressOk(box);
    });

    window().action(kCmdCheckForUpdates)->trigger();
    ASSERT_TRUE(server.waitForRequests());
    EXPECT_FALSE(window().isEnabled());
    // Meanwhile the GUI thread serves a worker's message box: nothing waits
    // on the check.
    std::thread worker([&] { app.messageBoxes().show(kAppCaption, "from a worker"); });
    ASSERT_TRUE(processEventsUntil([&] { return boxes.size() == 1; }));
    worker.join();
    EXPECT_FALSE(window().isEnabled());

    server.release();
    ASSERT_TRUE(processEventsUntil([&] { return checkEnded(); }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, kAppCaption);
    EXPECT_EQ(boxes[1].text, "<b>1.3</b> is out");
    EXPECT_EQ(boxes[1].format, Qt::PlainText);
    EXPECT_FALSE(boxes[1].windowEnabled);  // until the answer is closed
    EXPECT_TRUE(window().isEnabled());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateCheckWindowTest, AnswerWithoutTheMarkShowsNothingAndGivesTheWindowBack) {
    LoopbackHttpServer server(LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\nVersion 1.3"));
    start(server);
    int boxes = 0;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        ++boxes;
        MessageBoxWatcher::pressOk(box);
    });
    window().triggerCommand(kCmdCheckForUpdates);
    ASSERT_TRUE(processEventsUntil([&] { return checkEnded(); }));
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(window().isEnabled());
    EXPECT_EQ(server.requests().size(), 1u);
}

// The time limit is far off: only the stop can end the check in time.
TEST_F(UpdateCheckWindowTest, ShutdownDuringACheckStopsIt) {
    LoopbackHttpServer server(LoopbackHttpServer::holds());
    start(server);
    app.updateCheck()->setTimeLimit(std::chrono::minutes(10));
    window().triggerCommand(kCmdCheckForUpdates);
    ASSERT_TRUE(server.waitForRequests());
    const auto before = std::chrono::steady_clock::now();
    app.shutDown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::minutes(1));
    EXPECT_EQ(app.updateCheck(), nullptr);
}

}  // namespace
}  // namespace tessivane::testing
