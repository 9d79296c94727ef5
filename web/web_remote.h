// The web remote: serves the page to browsers and keeps every one of them on
// the unit's screen. It is a front end like the window's panel: presses and
// program changes go the controller's one way in, and the screen and the
// stale note come to it as controller targets. It exists for the program's
// life; apply() starts, moves or stops the listening.
//
// Threads: the server has one thread of its own, which sleeps in the network
// wait until a browser or a new screen wakes it. The targets' methods hand the
// screen over to it and return; the actions are called on it and must not
// wait (press and run never do).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/controller_targets.h"
#include "controller/traffic_log.h"
#include "web/web_remote_config.h"

namespace tessivane {

struct WebRemoteActions {
    std::function<void(int key)> press;
    // Digits only, 1 to kProgramNumberDigits of them, already checked.
    std::function<void(const std::string& number)> programChange;
};

class WebRemoteServer;

class WebRemote : public ScreenImageTarget, public StaleNoteTarget {
  public:
    // `traffic`, when given, hears of each browser's connection, opened and
    // closed, by its address; never of the token.
    explicit WebRemote(WebRemoteActions actions, TrafficLog* traffic = nullptr);
    ~WebRemote() override;
    WebRemote(const WebRemote&) = delete;
    WebRemote& operator=(const WebRemote&) = delete;

    // Serves as `config` says: stops, or (re)starts listening when the mode,
    // the port or the token changed. Returns one line saying why it cannot
    // listen ("port 8765 is in use"), or empty. Off always succeeds. apply and
    // stop are called from one thread (the window's or the service's main).
    std::string apply(const WebRemoteConfig& config);
    // Stops listening and closes every connection; returns within a step.
    void stop();
    // Where it listens now (the real port when 0 was asked); nothing while off.
    std::optional<std::uint16_t> listeningPort() const;
    // The unit's link as the page names it ("serial pts/3"). Any thread.
    void setLinkDescription(const std::string& description);

    // ScreenImageTarget, StaleNoteTarget: any thread, never waits.
    bool exchangeBusy(bool busy) override;
    void installImage(ScreenImage image) override;
    void showStaleNote(const std::string& note) override;

  private:
    struct Shared;
    void changeState(std::string Shared::*field, const std::string& value);
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<WebRemoteServer> server_;
    WebRemoteConfig config_;
};

}  // namespace tessivane
