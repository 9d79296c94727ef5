// Whether the check may go out: some interface other than the loopback is
// up, or the server is on the loopback itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/loopback_http_server.h"
#include "update/network_interfaces.h"
#include "update/version_text.h"

namespace tessivane {
namespace {

const NetworkInterface kLoopbackUp{"lo", true, true};
const NetworkInterface kEthernetUp{"eth0", true, false};
const NetworkInterface kEthernetDown{"eth0", false, false};

TEST(NetworkRuleTest, Cases) {
    struct Case {
        const char* host;
        std::vector<NetworkInterface> interfaces;
        bool allowed;
    };
    const Case cases[] = {
        {"updates.example", {kLoopbackUp, kEthernetUp}, true},
        {"updates.example", {kLoopbackUp}, false},
        {"updates.example", {kLoopbackUp, kEthernetDown}, false},
        {"updates.example", {}, false},
        {"127.0.0.1", {}, true},
        {"127.255.0.9", {kEthernetDown}, true},
        {"128.0.0.1", {kLoopbackUp}, false},
        {"localhost", {kLoopbackUp}, false},  // a name: its address is unknown beforehand
        {"10.0.0.1", {kEthernetUp}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(networkAllowsCheck(c.host, c.interfaces), c.allowed)
            << c.host << " with " << c.interfaces.size() << " interfaces";
    }
}

TEST(NetworkRuleTest, SystemListHoldsTheLoopbackUp) {
    const auto interfaces = listNetworkInterfaces();
    if (interfaces.empty()) {
        GTEST_SKIP() << "no interface has an address here";
    }
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(),
                            [](const auto& each) { return each.loopback && each.up; }));
}

// "localhost" reaches the test server only when an outside interface is up:
// no interface, no connection.
TEST(NetworkRuleTest, WithoutAnOutsideInterfaceNoConnectionIsMade) {
    testing::LoopbackHttpServer server(
        testing::LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\nV: hello"));
    const std::string url = "http://localhost:" + std::to_string(server.port()) + "/";
    struct Case {
        std::vector<NetworkInterface> interfaces;
        std::string text;
        std::size_t requests;
    };
    const Case cases[] = {
        {{kLoopbackUp, kEthernetDown}, "", 0},
        {{kLoopbackUp, kEthernetUp}, "hello", 1},
    };
    for (const Case& c : cases) {
        FetchOptions options;
        options.listInterfaces = [&] { return c.interfaces; };
        EXPECT_EQ(fetchVersionText(url, options), c.text);
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

// With the server's address on the loopback, the interfaces do not matter.
TEST(NetworkRuleTest, LoopbackServerIsAskedWithoutAnyInterface) {
    testing::LoopbackHttpServer server(
        testing::LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\nV: hello"));
    FetchOptions options;
    options.listInterfaces = [] { return std::vector<NetworkInterface>{}; };
    EXPECT_EQ(fetchVersionText("http://" + server.host() + "/", options), "hello");
}

}  // namespace
}  // namespace tessivane
