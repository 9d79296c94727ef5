// A page's presses on the real way to the unit: the web remote's actions on
// the controller's one way in, the controller on the serial library over a
// pseudo-terminal, and the simulated unit at its end, which notes every key
// it receives. What a refused browser tries never reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/screen_tee.h"
#include "protocol/key_table.h"
#include "protocol/program_change.h"
#include "tests/e2e/link_fixture.h"
#include "tests/web/web_client.h"
#include "tests/web/web_fixture.h"
#include "web/web_remote.h"

namespace tessivane::testing {
namespace {

class WebUnit : public LinkFixture {
  protected:
    void SetUp() override {
        startServer();
        remote = std::make_unique<WebRemote>(
            WebRemoteActions{
                [this](int key) { controller->press(key); },
                [this](const std::string& number) { controller->run(programChangeSteps(number)); }},
            &traffic);
        // As the program wires a window and a web remote: the panel and the
        // page both see each screen.
        panel = makePanelFor(controller);
        tee = std::make_unique<ScreenTee>(panel->targets(), remote.get(), remote.get());
        ControllerDeps deps(port, settings, clock, messageBox);
        deps.targets = tee->targets();
        deps.linkMode = LinkMode::Serial;
        controller = std::make_unique<TessivaneController>(std::move(deps));

        WebRemoteConfig config;
        config.mode = WebRemoteMode::ThisComputer;
        config.port = 0;
        config.token = kTestToken;
        ASSERT_EQ(remote->apply(config), "");
        webPort = *remote->listeningPort();
    }

    // The controller goes before the remote that calls it and the tee it
    // reports to.
    void TearDown() override {
        remote->stop();
        controller.reset();
        tee.reset();
        remote.reset();
        LinkFixture::TearDown();
    }

    WebSocketOptions socketOptions(const std::string& source = "127.0.0.1") const {
        WebSocketOptions options;
        options.target = "/r/" + std::string(kTestToken) + "/ws";
        options.sourceAddress = source;
        return options;
    }

    // Tries to press Right as a browser with these options: true when it got
    // far enough to send the press.
    bool attemptPress(const WebSocketOptions& options) {
        auto client = WebSocketClient::connect(webPort, options);
        return client && client->sendText("press " + std::to_string(kRight));
    }

    std::vector<int> keysSince(std::size_t before) const {
        const std::vector<int> keys = unit.receivedKeys();
        return {keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end()};
    }

    BrowserLog traffic;
    std::unique_ptr<WebRemote> remote;
    std::unique_ptr<ScreenTee> tee;
    std::uint16_t webPort = 0;
};

TEST_F(WebUnit, APagesPressReachesTheUnitAndItsScreenComesBack) {
    auto page = WebSocketClient::connect(webPort, socketOptions());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->sendText("press " + std::to_string(kRight)));
    ASSERT_TRUE(waitFor([&] { return !unit.receivedKeys().empty(); }));
    EXPECT_EQ(unit.receivedKeys(), std::vector<int>{kRight});

    // A Right asks for the screen; the page is sent the unit's, bit for bit.
    ASSERT_TRUE(waitFor([&] { return unit.wholeDumpsSent() >= 1; }));
    bool matched = false;
    while (!matched) {
        const auto message = page->receive();
        ASSERT_TRUE(message) << "no screen came";
        if (!message->text) {
            const std::vector<std::uint8_t> expected = unit.lastDumpedScreen().bytes;
            matched = message->data == std::string(expected.begin(), expected.end());
        }
    }
}

TEST_F(WebUnit, NothingFromARefusedBrowserReachesTheUnit) {
    auto page = WebSocketClient::connect(webPort, socketOptions());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->sendText("press " + std::to_string(kRight)));
    ASSERT_TRUE(waitFor([&] { return unit.receivedKeys().size() == 1; }));
    const std::size_t before = unit.receivedKeys().size();

    WebSocketOptions wrongToken = socketOptions();
    wrongToken.target = "/r/0123456789abcdef0123456789abcdee/ws";
    EXPECT_FALSE(attemptPress(wrongToken)) << "a wrong token";
    WebSocketOptions noToken = socketOptions();
    noToken.target = "/ws";
    EXPECT_FALSE(attemptPress(noToken)) << "no token";
    WebSocketOptions foreign = socketOptions();
    foreign.origin = "http://evil.example";
    EXPECT_FALSE(attemptPress(foreign)) << "a foreign origin";

    auto oversized = WebSocketClient::connect(webPort, socketOptions());
    ASSERT_TRUE(oversized);
    ASSERT_TRUE(oversized->sendText("press " + std::to_string(kRight) + std::string(60, ' ')));
    EXPECT_TRUE(oversized->endsWithin()) << "an oversized message";
    ASSERT_TRUE(traffic.waitForOpen(1));

    std::vector<std::unique_ptr<WebSocketClient>> others;
    for (const char* source : {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.2",
                               "127.0.0.2", "127.0.0.2"}) {
        others.push_back(WebSocketClient::connect(webPort, socketOptions(source)));
        ASSERT_TRUE(others.back()) << source;
    }
    ASSERT_TRUE(traffic.waitForOpen(8));
    EXPECT_FALSE(attemptPress(socketOptions("127.0.0.3"))) << "a ninth connection";

    // Everything sent before this has been dealt with once it arrives.
    ASSERT_TRUE(page->sendText("press " + std::to_string(kSentinelKey)));
    ASSERT_TRUE(waitFor([&] { return unit.receivedKeys().size() > before; }));
    EXPECT_EQ(keysSince(before), std::vector<int>{kSentinelKey});
}

}  // namespace
}  // namespace tessivane::testing
