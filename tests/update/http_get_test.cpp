// The exchange itself against a scripted server on the loopback: the bytes
// sent, where the header ends, and every way a server or the network can let
// the check down without holding it past its limit.
#include "update/http_get.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/stop_signal.h"
#include "tests/support/loopback_http_server.h"
#include "update/update_url.h"

namespace tessivane {
namespace {

using testing::LoopbackHttpServer;
using namespace std::chrono_literals;

// Short, so that the cases that run into it end quickly.
HttpLimits shortLimits(int stopFd = -1) {
    return {{std::chrono::steady_clock::now() + 300ms, stopFd}};
}

HttpLimits longLimits(int stopFd = -1) {
    return {{std::chrono::steady_clock::now() + 60s, stopFd}};
}

TEST(SplitResponseTest, HeaderEndsAtTheFirstBlankLine) {
    struct Case {
        std::string raw;
        std::optional<HttpResponse> expected;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nV: x\r\n\r\ny",
         HttpResponse{"HTTP/1.0 200 OK\r\nA: b\r\n\r\n", "V: x\r\n\r\ny"}},
        {"H\n\r\n\rbody", HttpResponse{"H\n\r\n\r", "body"}},  // the second terminator
        {"H\r\n\r\n", HttpResponse{"H\r\n\r\n", ""}},
        // CR LF CR LF wins even when the other sequence comes first.
        {"H\n\r\n\rx\r\n\r\nbody", HttpResponse{"H\n\r\n\rx\r\n\r\n", "body"}},
        {"HTTP/1.0 200 OK\n\nV: x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitResponse(c.raw), c.expected) << c.raw;
    }
}

TEST(HttpGetTest, SendsExactlyTheRequestLineAndHostHeader) {
    LoopbackHttpServer server(
        LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\nServer: t\r\n\r\nV: 1.3"));
    const auto response = httpGet("http://" + server.host() + "/app/x.php?v=1&m=1", longLimits());
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->header, "HTTP/1.0 200 OK\r\nServer: t\r\n\r\n");
    EXPECT_EQ(response->body, "V: 1.3");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /app/x.php?v=1&m=1 HTTP/1.0\r\n"
                                                          "Host: " +
                                                          server.host() + "\r\n\r\n"});
}

TEST(HttpGetTest, ServerThatNeverAnswersIsLeftAtTheTimeLimit) {
    LoopbackHttpServer server(LoopbackHttpServer::holds());
    EXPECT_FALSE(httpGet("http://" + server.host() + "/", shortLimits()).has_value());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpGetTest, StopEndsTheWaitForASilentServer) {
    LoopbackHttpServer server(LoopbackHttpServer::holds());
    StopSignal stop;
    std::thread stopper([&] {
        server.waitForRequests();
        stop.raise();
    });
    EXPECT_FALSE(httpGet("http://" + server.host() + "/", longLimits(stop.fd())).has_value());
    stopper.join();
}

// 100 MB are offered; the client stops at its limit and leaves, so most of
// them are never sent.
TEST(HttpGetTest, EndlessAnswerIsCutOffAtTheResponseLimit) {
    constexpr std::size_t kOffered = 100u * 1024 * 1024;
    LoopbackHttpServer server(LoopbackHttpServer::floods(kOffered));
    EXPECT_FALSE(httpGet("http://" + server.host() + "/", longLimits()).has_value());
    EXPECT_LT(server.floodBytesSent(), kOffered / 2);
}

TEST(HttpGetTest, AnswerUpToTheLimitIsRead) {
    const std::string header = "HTTP/1.0 200 OK\r\n\r\n";
    const std::string body(kMaxResponseBytes - header.size(), 'b');
    LoopbackHttpServer server(LoopbackHttpServer::answers(header + body));
    const auto response = httpGet("http://" + server.host() + "/", longLimits());
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->body.size(), body.size());
}

TEST(HttpGetTest, FailuresGiveNoResponse) {
    // Bound but not listening: the connection is refused.
    const int closedPort = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(closedPort, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closedPort, reinterpret_cast<sockaddr*>(&address), &length), 0);
    LoopbackHttpServer silent(LoopbackHttpServer::answers(""));
    LoopbackHttpServer headerless(LoopbackHttpServer::answers("HTTP/1.0 200 OK\nV: 1.3"));

    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/",
        "http://no-such-host.invalid/",
        "http://" + silent.host() + "/",
        "http://" + headerless.host() + "/",
        "http://bad host/",
    };
    for (const std::string& url : urls) {
        EXPECT_FALSE(httpGet(url, shortLimits()).has_value()) << url;
    }
    ::close(closedPort);
}

}  // namespace
}  // namespace tessivane
