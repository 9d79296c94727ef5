// A web remote listening on a free loopback port, with the browsers' side in
// reach: what its actions were called with, and the connections the traffic
// log heard of.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/wait_for.h"
#include "tests/web/web_client.h"
#include "web/web_remote.h"

namespace tessivane::testing {

inline constexpr const char* kTestToken = "0123456789abcdef0123456789abcdef";

// What reached the actions, "press 7" or "program 42", in order; any thread.
class ActionLog {
  public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool waitForCount(std::size_t count) const {
        return waitFor([&] { return events().size() >= count; });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// The browser lines of the traffic log, "127.0.0.1:41234 opened"; any thread.
class BrowserLog : public TrafficLog {
  public:
    void link(std::string_view) override {}
    void sent(std::span<const std::uint8_t>) override {}
    void received(std::span<const std::uint8_t>, TransferLink) override {}
    void browser(std::string_view address, bool opened) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(address) + (opened ? " opened" : " closed"));
        (opened ? opened_ : closed_) += 1;
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int openNow() const {
        std::lock_guard lock(mutex_);
        return opened_ - closed_;
    }
    // The server has taken or given back places until `count` are taken.
    bool waitForOpen(int count) const {
        return waitFor([&] { return openNow() == count; });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int opened_ = 0;
    int closed_ = 0;
};

class WebRemoteFixture : public ::testing::Test {
  protected:
    // Actions that note what they were called with; a test may hand others.
    WebRemoteActions loggingActions() {
        return {[this](int key) { actions.add("press " + std::to_string(key)); },
                [this](const std::string& number) { actions.add("program " + number); }};
    }

    void startRemote(WebRemoteLimits limits = {}) { startRemote(loggingActions(), limits); }
    void startRemote(WebRemoteActions pageActions, WebRemoteLimits limits = {}) {
        remote = std::make_unique<WebRemote>(std::move(pageActions), &traffic);
        config.mode = WebRemoteMode::ThisComputer;
        config.port = 0;
        config.token = kTestToken;
        config.limits = limits;
        ASSERT_EQ(remote->apply(config), "");
        ASSERT_TRUE(remote->listeningPort());
        port = *remote->listeningPort();
    }

    static std::string under(const std::string& rest, const std::string& token = kTestToken) {
        return "/r/" + token + "/" + rest;
    }

    WebSocketOptions pageSocket(std::string source = "127.0.0.1") const {
        WebSocketOptions options;
        options.target = under("ws");
        options.sourceAddress = std::move(source);
        return options;
    }

    // A page's WebSocket, past its hello and its first state.
    std::unique_ptr<WebSocketClient> connectPage(std::string source = "127.0.0.1") {
        auto client = WebSocketClient::connect(port, pageSocket(std::move(source)));
        if (!client) {
            ADD_FAILURE() << "the page's WebSocket was refused";
            return nullptr;
        }
        const auto hello = client->receive();
        const auto state = client->receive();
        EXPECT_TRUE(hello && hello->data.starts_with("{\"type\":\"hello\""));
        EXPECT_TRUE(state && state->data.starts_with("{\"type\":\"state\""));
        return client;
    }

    void TearDown() override { remote.reset(); }

    ActionLog actions;
    BrowserLog traffic;
    WebRemoteConfig config;
    std::unique_ptr<WebRemote> remote;
    std::uint16_t port = 0;
};

}  // namespace tessivane::testing
