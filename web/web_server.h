// The web remote's network side on Boost.Beast: one thread of its own runs
// every connection, and sleeps in the network wait when nothing happens. Its
// header names nothing of Boost, so only web_server.cpp pays for compiling it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controller/traffic_log.h"
#include "web/web_remote.h"
#include "web/web_remote_config.h"

namespace tessivane {

class WebRemoteServer {
  public:
    // The latest messages, shared by every browser that is sent them.
    using Message = std::shared_ptr<const std::string>;

    struct Opened {
        std::unique_ptr<WebRemoteServer> server;
        std::string error;  // one line saying why, when server is empty
    };
    // Listens as `config` says (its mode is not Off) but serves nobody until
    // start(). The actions are called on the server's thread.
    static Opened open(const WebRemoteConfig& config, WebRemoteActions actions,
                       TrafficLog* traffic);

    // Closes every connection, stalled ones too, and joins the thread.
    ~WebRemoteServer();
    WebRemoteServer(const WebRemoteServer&) = delete;
    WebRemoteServer& operator=(const WebRemoteServer&) = delete;

    void start();
    std::uint16_t port() const;

    // Any thread, never waits: every browser is sent the message (the screen
    // binary, the state as text), and each one that connects later gets the
    // latest of each.
    void publishScreen(Message screen);
    void publishState(Message state);

    struct Impl;

  private:
    explicit WebRemoteServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessivane
