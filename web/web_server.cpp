// The only file that includes Beast and Asio.
#include "web/web_server.h"

#include <fcntl.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/debug_trace.h"
#include "web/browser_message.h"
#include "web/connection_admission.h"
#include "web/origin_check.h"
#include "web/page_files.h"
#include "web/page_messages.h"
#include "web/press_rate_limit.h"
#include "web/request_route.h"

namespace tessivane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

class WebSocketSession;

// One type of answer for everything, so that Beast's serializer is compiled once.
using Answer = http::response<http::span_body<const char>>;
using Request = http::request<http::empty_body>;

// A failed accept (no descriptors left) is tried again after this, not at once
// in a loop that would take the whole thread.
constexpr std::chrono::milliseconds kAcceptRetry{100};

beast::string_view beastView(std::string_view text) {
    return {text.data(), text.size()};
}

std::string endpointName(const tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

// Asio's sockets are inherited by a program the window starts (a browser, a
// file manager) unless told otherwise; such a child would keep the port.
template <class Socket>
void closeOnExec(Socket& socket) {
    const int fd = socket.native_handle();
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

template <class Fields>
void setAnswerHeaders(Fields& fields) {
    for (const auto& [name, value] : kAnswerHeaders) {
        fields.set(beastView(name), beastView(value));
    }
}

std::string listenFailure(std::uint16_t port, const beast::error_code& error) {
    if (error == asio::error::address_in_use) {
        return "port " + std::to_string(port) + " is in use";
    }
    if (error == asio::error::access_denied) {
        return "cannot listen on port " + std::to_string(port) + ": permission denied";
    }
    return "cannot listen on port " + std::to_string(port) + ": " + error.message();
}

}  // namespace

struct WebRemoteServer::Impl {
    Impl(const WebRemoteConfig& serving, WebRemoteActions pageActions, TrafficLog* trafficLog)
        : config(serving),
          actions(std::move(pageActions)),
          traffic(trafficLog),
          admission(serving.limits.connections, serving.limits.connectionsPerAddress),
          hello(std::make_shared<const std::string>(helloMessage())) {}

    void accept();
    void admitted(tcp::socket socket);
    void runThread();

    const WebRemoteConfig config;
    const WebRemoteActions actions;
    TrafficLog* const traffic;
    std::uint16_t port = 0;

    // Everything below is the server thread's. The connections hold on to
    // the admission and the set of WebSockets until the io_context's end
    // destroys the last of them, so these come before it.
    ConnectionAdmission admission;
    const Message hello;
    Message latestScreen;
    Message latestState;
    std::unordered_set<WebSocketSession*> webSockets;

    asio::io_context io{1};
    // run() returns only when stopped, so nothing posted is left waiting.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    std::thread thread;
};

namespace {

// A browser's place among the connections, from its accept to its close,
// whichever session holds it: the trace and the traffic log hear of both ends.
class Connection {
  public:
    Connection(WebRemoteServer::Impl& server, const tcp::endpoint& peer)
        : server_(server), address_(peer.address().to_string()), name_(endpointName(peer)) {
        debugTrace("Web remote: " + name_ + " opened");
        if (server_.traffic != nullptr) {
            server_.traffic->browser(name_, true);
        }
    }
    ~Connection() {
        server_.admission.release(address_);
        debugTrace("Web remote: " + name_ + " closed");
        if (server_.traffic != nullptr) {
            server_.traffic->browser(name_, false);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const { return name_; }

  private:
    WebRemoteServer::Impl& server_;
    std::string address_;
    std::string name_;
};

// A browser's WebSocket: what the page is sent, and the presses it sends. At
// most one message is being written; while it is, only the latest state and
// the latest screen wait, so a browser that stops reading holds no more than
// that, and the others never wait for it.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
  public:
    WebSocketSession(WebRemoteServer::Impl& server, beast::tcp_stream stream,
                     std::unique_ptr<Connection> connection)
        : server_(server),
          socket_(std::move(stream)),
          connection_(std::move(connection)),
          rate_(server.config.limits.pressBurst, server.config.limits.pressesPerSecond,
                PressRateLimit::Clock::now()) {
        server_.webSockets.insert(this);
    }
    ~WebSocketSession() { server_.webSockets.erase(this); }

    void accept(Request request) {
        const WebRemoteLimits& limits = server_.config.limits;
        request_ = std::move(request);
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(
            websocket::stream_base::timeout{limits.handshakeTimeout, limits.socketIdle, true});
        socket_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& answer) { setAnswerHeaders(answer); }));
        socket_.read_message_max(limits.messageBytes);
        pendingHello_ = server_.hello;
        pendingState_ = server_.latestState;
        pendingScreen_ = server_.latestScreen;
        socket_.async_accept(request_, [self = shared_from_this()](beast::error_code error) {
            self->accepted(error);
        });
    }

    void sendScreen(const WebRemoteServer::Message& screen) {
        pendingScreen_ = screen;
        writeNext();
    }
    void sendState(const WebRemoteServer::Message& state) {
        pendingState_ = state;
        writeNext();
    }

  private:
    void accepted(const beast::error_code& error) {
        if (error) {
            debugTrace("Web remote: " + connection_->name() +
                       " WebSocket handshake failed: " + error.message());
            return;
        }
        open_ = true;
        read();
        writeNext();
    }

    void read() {
        socket_.async_read(buffer_,
                           [self = shared_from_this()](beast::error_code error, std::size_t) {
                               self->received(error);
                           });
    }

    void received(const beast::error_code& error) {
        if (error) {
            if (error == websocket::error::message_too_big) {
                debugTrace("Web remote: " + connection_->name() + " sent a message over " +
                           std::to_string(server_.config.limits.messageBytes) + " bytes");
            }
            close();
            return;
        }
        if (socket_.got_text()) {
            handle(beast::buffers_to_string(buffer_.data()));
        } else {
            debugTrace("Web remote: ignored a binary message from " + connection_->name());
        }
        buffer_.consume(buffer_.size());
        read();
    }

    void handle(const std::string& text) {
        const BrowserMessage message = parseBrowserMessage(text);
        if (message.kind == BrowserMessage::Kind::Refused) {
            debugTrace("Web remote: ignored a message from " + connection_->name() + ": " +
                       message.why);
            return;
        }
        if (!rate_.allow(PressRateLimit::Clock::now())) {
            debugTrace("Web remote: dropped a press from " + connection_->name() +
                       ": too many at once");
            return;
        }
        if (message.kind == BrowserMessage::Kind::Press) {
            if (server_.actions.press) {
                server_.actions.press(message.key);
            }
        } else if (server_.actions.programChange) {
            server_.actions.programChange(message.number);
        }
    }

    // The hello goes first; the state before the screen, so that a page
    // knows the link before it draws.
    void writeNext() {
        if (!open_ || writing_) {
            return;
        }
        bool text = true;
        if (pendingHello_) {
            inFlight_ = std::exchange(pendingHello_, nullptr);
        } else if (pendingState_) {
            inFlight_ = std::exchange(pendingState_, nullptr);
        } else if (pendingScreen_) {
            inFlight_ = std::exchange(pendingScreen_, nullptr);
            text = false;
        } else {
            return;
        }
        writing_ = true;
        socket_.text(text);
        socket_.async_write(asio::buffer(*inFlight_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->written(error);
                            });
    }

    void written(const beast::error_code& error) {
        writing_ = false;
        inFlight_.reset();
        if (error) {
            close();
            return;
        }
        writeNext();
    }

    // Ends a write still waiting on a browser that does not read, so that the
    // session and its place go now rather than at the ping's timeout.
    void close() {
        open_ = false;
        beast::get_lowest_layer(socket_).close();
    }

    WebRemoteServer::Impl& server_;
    websocket::stream<beast::tcp_stream> socket_;
    std::unique_ptr<Connection> connection_;
    Request request_;
    beast::flat_buffer buffer_;
    PressRateLimit rate_;
    WebRemoteServer::Message pendingHello_;
    WebRemoteServer::Message pendingState_;
    WebRemoteServer::Message pendingScreen_;
    WebRemoteServer::Message inFlight_;
    bool writing_ = false;
    bool open_ = false;
};

// A browser's HTTP connection: one request, bounded in size and in the time
// it may take to come, then the answer and the close. A connection kept open
// for the next request would count against the browser's few connections for
// as long as it idled, and a second page from the same address, or the
// page's own WebSocket, would find no room. The WebSocket's upgrade hands
// the connection on.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(WebRemoteServer::Impl& server, tcp::socket socket,
                std::unique_ptr<Connection> connection)
        : server_(server),
          stream_(std::move(socket)),
          connection_(std::move(connection)),
          buffer_(2 * server.config.limits.requestHeaderBytes) {}

    void readRequest() {
        const WebRemoteLimits& limits = server_.config.limits;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits.requestHeaderBytes));
        parser_->body_limit(0);
        stream_.expires_after(limits.httpIdle);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->requestRead(error);
                         });
    }

  private:
    // A request that is too large, has a body, is not HTTP or does not come
    // in time closes the connection with no answer.
    void requestRead(const beast::error_code& error) {
        if (error) {
            if (error != http::error::end_of_stream && error != beast::error::timeout) {
                debugTrace("Web remote: " + connection_->name() +
                           " sent no usable request: " + error.message());
            }
            return;
        }
        const Request& request = parser_->get();
        const Route route =
            routeRequest(request.method_string(), request.target(), server_.config.token);
        switch (route.kind) {
            case RouteKind::Refused:
                debugTrace("Web remote: " + connection_->name() + " refused: no or wrong token");
                answer(http::status::forbidden, std::nullopt);
                return;
            case RouteKind::MethodNotAllowed:
                answer(http::status::method_not_allowed, std::nullopt);
                return;
            case RouteKind::NotFound:
                answer(http::status::not_found, std::nullopt);
                return;
            case RouteKind::PageFile:
                answer(http::status::ok, pageFile(route.file));
                return;
            case RouteKind::WebSocket:
                break;
        }
        if (!websocket::is_upgrade(request)) {
            answer(http::status::bad_request, std::nullopt);
            return;
        }
        if (!isOwnOrigin(request[http::field::origin], request[http::field::host])) {
            debugTrace("Web remote: " + connection_->name() +
                       " refused: a WebSocket from another origin");
            answer(http::status::forbidden, std::nullopt);
            return;
        }
        auto webSocket =
            std::make_shared<WebSocketSession>(server_, std::move(stream_), std::move(connection_));
        webSocket->accept(parser_->release());
    }

    void answer(http::status status, const std::optional<PageFile>& file) {
        const Request& request = parser_->get();
        answer_ = {};
        answer_.version(request.version());
        answer_.result(status);
        setAnswerHeaders(answer_);
        std::size_t length = 0;
        if (file) {
            answer_.set(http::field::content_type, beastView(file->contentType));
            length = file->bytes.size();
            if (request.method() != http::verb::head) {
                answer_.body() = {reinterpret_cast<const char*>(file->bytes.data()), length};
            }
        }
        if (status == http::status::method_not_allowed) {
            answer_.set(http::field::allow, "GET, HEAD");
        }
        answer_.content_length(length);
        answer_.keep_alive(false);
        stream_.expires_after(server_.config.limits.httpIdle);
        http::async_write(stream_, answer_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->answered(error);
                          });
    }

    void answered(const beast::error_code& error) {
        if (!error) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    WebRemoteServer::Impl& server_;
    beast::tcp_stream stream_;
    std::unique_ptr<Connection> connection_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    Answer answer_;
};

}  // namespace

void WebRemoteServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            debugTrace("Web remote: accepting a connection failed: " + error.message());
            acceptRetry.expires_after(kAcceptRetry);
            acceptRetry.async_wait([this](beast::error_code waited) {
                if (!waited) {
                    accept();
                }
            });
            return;
        }
        admitted(std::move(socket));
        accept();
    });
}

// Over the bounds, the connection closes before anything of it is read.
void WebRemoteServer::Impl::admitted(tcp::socket socket) {
    closeOnExec(socket);
    beast::error_code error;
    // A screen goes out the moment it is written, not after the last one's ACK.
    socket.set_option(tcp::no_delay(true), error);
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) {
        return;
    }
    if (!admission.admit(peer.address().to_string())) {
        debugTrace("Web remote: " + endpointName(peer) + " refused: too many connections");
        socket.close(error);
        return;
    }
    auto connection = std::make_unique<Connection>(*this, peer);
    std::make_shared<HttpSession>(*this, std::move(socket), std::move(connection))->readRequest();
}

// A handler that throws (an action out of memory) costs that handler, not the
// server: the loop goes on until stop.
void WebRemoteServer::Impl::runThread() {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& error) {
            debugTrace(std::string("Web remote: ") + error.what());
        }
    }
}

WebRemoteServer::Opened WebRemoteServer::open(const WebRemoteConfig& config,
                                              WebRemoteActions actions, TrafficLog* traffic) {
    auto impl = std::make_unique<Impl>(config, std::move(actions), traffic);
    const asio::ip::address_v4 address = config.mode == WebRemoteMode::LocalNetwork
                                             ? asio::ip::address_v4::any()
                                             : asio::ip::address_v4::loopback();
    const tcp::endpoint endpoint(address, config.port);
    beast::error_code error;
    impl->acceptor.open(endpoint.protocol(), error);
    if (!error) {
        closeOnExec(impl->acceptor);
        // A restart finds the port free even while the old connections linger.
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        impl->acceptor.bind(endpoint, error);
    }
    if (!error) {
        impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (!error) {
        impl->port = impl->acceptor.local_endpoint(error).port();
    }
    if (error) {
        return {nullptr, listenFailure(config.port, error)};
    }
    debugTrace("Web remote: listening on " + address.to_string() + ":" +
               std::to_string(impl->port));
    return {std::unique_ptr<WebRemoteServer>(new WebRemoteServer(std::move(impl))), {}};
}

WebRemoteServer::WebRemoteServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The io_context ends after the thread: destroying it destroys every
// connection's pending work, and with it the connections, stalled ones too.
WebRemoteServer::~WebRemoteServer() {
    impl_->io.stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    debugTrace("Web remote: stopped listening on port " + std::to_string(impl_->port));
}

void WebRemoteServer::start() {
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl] { impl->accept(); });
    impl->thread = std::thread([impl] { impl->runThread(); });
}

std::uint16_t WebRemoteServer::port() const {
    return impl_->port;
}

void WebRemoteServer::publishScreen(Message screen) {
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, screen = std::move(screen)] {
        impl->latestScreen = screen;
        for (WebSocketSession* session : impl->webSockets) {
            session->sendScreen(screen);
        }
    });
}

void WebRemoteServer::publishState(Message state) {
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, state = std::move(state)] {
        impl->latestState = state;
        for (WebSocketSession* session : impl->webSockets) {
            session->sendState(state);
        }
    });
}

}  // namespace tessivane
