#include "web/web_remote.h"

#include <atomic>
#include <mutex>

#include "web/page_messages.h"
#include "web/screen_message.h"
#include "web/web_server.h"
#include "web/web_token.h"

namespace tessivane {

// What a browser that connects now is sent, kept here so that a server
// started later has it too. The mutex guards it and the server pointer; it is
// never held across I/O: handing a message to the server only posts it.
struct WebRemote::Shared {
    WebRemoteActions actions;
    TrafficLog* traffic = nullptr;

    std::mutex mutex;
    WebRemoteServer::Message screen;
    std::string link = "none";
    std::string note;
    WebRemoteServer::Message state;
    std::atomic<bool> busy{false};

    // Under mutex: the state after a change of the link or the note.
    void restate() { state = std::make_shared<const std::string>(stateMessage(link, note)); }
};

WebRemote::WebRemote(WebRemoteActions actions, TrafficLog* traffic)
    : shared_(std::make_shared<Shared>()) {
    shared_->actions = std::move(actions);
    shared_->traffic = traffic;
    shared_->restate();
}

WebRemote::~WebRemote() {
    stop();
}

std::string WebRemote::apply(const WebRemoteConfig& config) {
    if (config.mode == WebRemoteMode::Off) {
        stop();
        config_ = config;
        return {};
    }
    if (config == config_ && listeningPort()) {
        return {};
    }
    stop();
    config_ = WebRemoteConfig{};
    if (!isWebToken(config.token)) {
        return "the web remote's link has no valid secret";
    }
    WebRemoteServer::Opened opened =
        WebRemoteServer::open(config, shared_->actions, shared_->traffic);
    if (!opened.server) {
        return opened.error;
    }
    WebRemoteServer* server = opened.server.get();
    {
        // Whatever came before is posted ahead of anything that comes after.
        std::lock_guard lock(shared_->mutex);
        server->publishState(shared_->state);
        if (shared_->screen) {
            server->publishScreen(shared_->screen);
        }
        server_ = std::move(opened.server);
    }
    server->start();
    config_ = config;
    return {};
}

// The server ends outside the lock: its end joins its thread.
void WebRemote::stop() {
    std::unique_ptr<WebRemoteServer> ending;
    {
        std::lock_guard lock(shared_->mutex);
        ending = std::move(server_);
    }
    ending.reset();
}

std::optional<std::uint16_t> WebRemote::listeningPort() const {
    std::lock_guard lock(shared_->mutex);
    if (!server_) {
        return std::nullopt;
    }
    return server_->port();
}

// The link or the note changed: the state every page is sent.
void WebRemote::changeState(std::string Shared::*field, const std::string& value) {
    std::lock_guard lock(shared_->mutex);
    if ((*shared_).*field == value) {
        return;
    }
    (*shared_).*field = value;
    shared_->restate();
    if (server_) {
        server_->publishState(shared_->state);
    }
}

void WebRemote::setLinkDescription(const std::string& description) {
    changeState(&Shared::link, description);
}

bool WebRemote::exchangeBusy(bool busy) {
    return shared_->busy.exchange(busy);
}

// Packed once here and shared by every browser, outside the lock.
void WebRemote::installImage(ScreenImage image) {
    auto screen = std::make_shared<const std::string>(packScreenMessage(image));
    {
        std::lock_guard lock(shared_->mutex);
        shared_->screen = screen;
        const bool noteCleared = !shared_->note.empty();
        if (noteCleared) {
            shared_->note.clear();
            shared_->restate();
        }
        if (server_) {
            if (noteCleared) {
                server_->publishState(shared_->state);
            }
            server_->publishScreen(std::move(screen));
        }
    }
    shared_->busy.store(false);
}

void WebRemote::showStaleNote(const std::string& note) {
    changeState(&Shared::note, note);
}

}  // namespace tessivane
