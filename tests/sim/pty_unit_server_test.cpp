/*
 * Runs the pseudo-terminal server around a simulated unit and talks to it as a real client would,
 * through the slave path or the symbolic link. The fixture owns the unit, a scratch folder for the
 * link and the server, which each test starts itself so that faults can be set on the unit first.
 * Bytes are exchanged through PtyClient, while effects on the server's side that have no reply to
 * read are awaited by polling.
 */
#include "sim/pty_unit_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "protocol/messages.h"
#include "pty_client.h"
#include "sim/screen_text.h"
#include "unit_bytes.h"

namespace tessivane::sim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::keyMessage;
using test::PtyClient;
using test::screenRequest;

// Generous: the machine may be loaded; a dump takes about 0.37 s on the line.
constexpr auto kReplyTimeout = 15s;
// Spent in full by each dump check that passes, since silence can only be shown by waiting it out.
constexpr auto kNothingMoreWait = 300ms;

template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class PtyUnitServerTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessivane-sim-XXXXXX");
        // mkdtemp() writes the real name over the X's in place, so pattern is the folder's path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        link = folder / "unit";
    }

    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(folder);
    }

    void startServer() {
        server = std::make_unique<PtyUnitServer>(unit, PtyUnitServerOptions{link});
    }

    // Asks for the screen on `client` and checks the answer is exactly one dump
    // of what the unit shows.
    void expectDumpOfScreen(PtyClient& client) {
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(client.writeAll(screenRequest()));
        const Bytes reply = client.read(kDumpLength, kReplyTimeout);
        ASSERT_EQ(reply.size(), kDumpLength);
        EXPECT_TRUE(client.read(1, kNothingMoreWait).empty()) << "more than one dump";
        ASSERT_TRUE(isDumpStart(reply, 0));
        const auto screen = decodeDumpPayload(reply.data() + kDumpStartBytes);
        ASSERT_TRUE(screen.has_value());
        EXPECT_EQ(screen->bytes, unit.screen().bytes);
    }

    SimulatedUnit unit;
    std::filesystem::path folder;
    std::filesystem::path link;
    std::unique_ptr<PtyUnitServer> server;
};

TEST_F(PtyUnitServerTest, NamesTheSlaveRelativeToDevAndLinksToIt) {
    startServer();
    EXPECT_THAT(server->slaveName(), testing::StartsWith("pts/"));
    EXPECT_EQ("/dev/" + server->slaveName(), server->slavePath());
    EXPECT_EQ(std::filesystem::read_symlink(link), server->slavePath());
    server.reset();
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "link left behind";
}

TEST_F(PtyUnitServerTest, KeyAndScreenRequestOverTheLine) {
    startServer();
    PtyClient client(server->slavePath());
    ASSERT_TRUE(client.isOpen());
    ASSERT_TRUE(client.writeAll(keyMessage("Program")));
    // The key went first on the same line, so once the dump is back the key has been handled too
    // and can be checked without polling.
    expectDumpOfScreen(client);
    EXPECT_THAT(unit.receivedKeys(), testing::ElementsAre(kProgram));
    EXPECT_TRUE(showsText(unit.screen(), "THEMES"));  // the program page's own label
}

TEST_F(PtyUnitServerTest, ServesAgainAfterTheClientClosesAndReopens) {
    startServer();
    for (int round = 0; round < 3; ++round) {
        // Leaving the loop body closes the client, so three rounds make three openings of one
        // line: three requests, yet linesOpened() stays 1.
        PtyClient client(link.string());
        ASSERT_TRUE(client.isOpen());
        ASSERT_TRUE(client.writeAll(keyMessage("Increase")));
        expectDumpOfScreen(client);
    }
    EXPECT_EQ(unit.screenRequestCount(), 3);
    EXPECT_EQ(server->linesOpened(), 1);
}

TEST_F(PtyUnitServerTest, CloseMidDumpDropsTheLineAndTheLinkLeadsToANewOne) {
    // The fault has to be used up by the first answer, because the last step expects an ordinary
    // dump from this same unit.
    unit.setMisbehaviour({Misbehaviour::CloseMidDump, 0, 1});
    startServer();
    const std::string firstLine = server->slavePath();
    {
        PtyClient client(link.string());
        ASSERT_TRUE(client.isOpen());
        ASSERT_TRUE(client.writeAll(screenRequest()));
        // Asks for a full dump, but returns as soon as the hang-up is seen instead of using up the
        // 15 s.
        const Bytes partial = client.read(kDumpLength, kReplyTimeout);
        EXPECT_LT(partial.size(), kDumpLength);
        EXPECT_TRUE(client.hungUp());
        // Still holding the old slave open, so the new line cannot reuse its number.
        ASSERT_TRUE(waitFor([&] { return server->linesOpened() == 2; }));
        EXPECT_NE(server->slavePath(), firstLine);
    }
    EXPECT_EQ(std::filesystem::read_symlink(link), server->slavePath());
    PtyClient again(link.string());
    ASSERT_TRUE(again.isOpen());
    expectDumpOfScreen(again);
}

TEST_F(PtyUnitServerTest, StopsWhileAClientIgnoresAReply) {
    unit.setMisbehaviour({Misbehaviour::TwoDumps});
    startServer();
    PtyClient client(server->slavePath());
    ASSERT_TRUE(client.writeAll(test::joined({screenRequest(), screenRequest()})));
    // One request is enough to wait for: the second may stay unread while the first answer fills
    // the line.
    ASSERT_TRUE(waitFor([&] { return unit.screenRequestCount() >= 1; }));
    server->stop();  // must return although the reply is unread
    server->stop();
    SUCCEED();
}

}  // namespace
}  // namespace tessivane::sim
