/*
 * Plays the browser over loopback TCP: each Asio or Beast operation is started with a handler that
 * sets a flag, and the client's own io_context is then run on the calling thread until the flag is
 * set or time is up. A client therefore makes progress only while one of its methods is running.
 * HTTP requests and bare connections wait through runUntil, which ends a late operation before it
 * returns, so their handlers may refer to local variables. WebSockets wait through Impl::runFor,
 * which leaves a late operation pending, so their handlers hold shared state or the Impl instead.
 */
#include "tests/web/web_client.h"

#include <deque>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace tessivane::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Runs the io_context until `done` or the limit; an operation still going
// then is cancelled and run to its end, so nothing is left behind.
bool runUntil(asio::io_context& io, const bool& done, milliseconds limit, tcp::socket& socket) {
    // A context that has run out of work stays stopped, and running it again would return at once
    // without calling a handler. Each wait therefore begins with a restart.
    io.restart();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // Runs one handler at most, so the flag is looked at after each. A single read or write
        // may take several rounds before it sets the flag.
        io.run_one_until(deadline);
    }
    if (!done) {
        beast::error_code ignored;
        // The cancel makes the pending operation finish with an error, and the run below calls its
        // handler while the caller's variables it refers to still exist.
        socket.cancel(ignored);
        io.restart();
        io.run();
    }
    return done;
}

bool openFrom(asio::io_context& io, tcp::socket& socket, const std::string& source,
              std::uint16_t port, int receiveBuffer, const std::string& destination = "127.0.0.1") {
    beast::error_code error;
    socket.open(tcp::v4(), error);
    // Set before connecting, so that the window offered to the server is small from the start and
    // a client that stops reading soon blocks the server's writes.
    if (receiveBuffer > 0) {
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), error);
    }
    // The source address is what the server sees, so one machine can appear as several browsers.
    // Port 0 lets the system pick a free port. An address the machine does not have fails here.
    socket.bind(tcp::endpoint(asio::ip::make_address_v4(source), 0), error);
    if (error) {
        return false;
    }
    // Small messages go out at once instead of waiting to be joined with later ones. A failure
    // here does not count, since the result of the connect replaces it.
    socket.set_option(tcp::no_delay(true), error);
    bool done = false;
    socket.async_connect(tcp::endpoint(asio::ip::make_address_v4(destination), port),
                         [&](beast::error_code connected) {
                             error = connected;
                             done = true;
                         });
    return runUntil(io, done, kClientWait, socket) && !error;
}

std::string hostOf(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

}  // namespace

// Connects, writes the request, then reads one whole response, each step with a wait of its own.
// If a step fails, the answer goes back as it was made, with status 0. The socket is local, so the
// connection ends with the call.
HttpAnswer httpRequest(std::uint16_t port, const HttpRequest& request) {
    asio::io_context io;
    tcp::socket socket(io);
    HttpAnswer answer;
    if (!openFrom(io, socket, "127.0.0.1", port, 0)) {
        return answer;
    }
    http::request<http::string_body> message;
    message.method_string(request.method);
    message.target(request.target);
    // Beast's number for HTTP/1.1.
    message.version(11);
    message.set(http::field::host, hostOf(port));
    // Set after Host, and set replaces a field of the same name, so a request can bring a Host of
    // its own.
    for (const auto& [name, value] : request.headers) {
        message.set(name, value);
    }
    if (!request.body.empty()) {
        message.body() = request.body;
        // Adds the Content-Length, 7 for the body "press 7". Without a body, no length is sent.
        message.prepare_payload();
    }
    bool done = false;
    beast::error_code error;
    http::async_write(socket, message, [&](beast::error_code written, std::size_t) {
        error = written;
        done = true;
    });
    if (!runUntil(io, done, kClientWait, socket) || error) {
        return answer;
    }
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Beast limits a response body to 8 MiB by default; this allows 16 MiB.
    parser.body_limit(16 * 1024 * 1024);
    // The answer to a HEAD states the length of a body that does not follow. Without this the
    // parser would wait for those bytes until the time ran out.
    parser.skip(request.method == "HEAD");
    // Still true from the write; left so, the next wait would end before the read had brought
    // anything.
    done = false;
    http::async_read(socket, buffer, parser, [&](beast::error_code read, std::size_t) {
        error = read;
        done = true;
    });
    if (!runUntil(io, done, kClientWait, socket) || error) {
        return answer;
    }
    const auto& response = parser.get();
    answer.status = response.result_int();
    for (const auto& field : response) {
        std::string name(field.name_string());
        // Lower case lets a test look up "content-type" however the server spells it. The cast to
        // unsigned char is needed because tolower is undefined for negative values. Where a field
        // is repeated, the last value stays in the map.
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        answer.headers[name] = std::string(field.value());
    }
    answer.body = response.body();
    if (!request.waitForClose) {
        return answer;
    }
    // Whether the server hangs up: a read that ends rather than waits.
    char byte = 0;
    done = false;
    socket.async_read_some(asio::buffer(&byte, 1), [&](beast::error_code read, std::size_t) {
        error = read;
        done = true;
    });
    answer.closedAfter = runUntil(io, done, kClientWait, socket) && error;
    return answer;
}

// One read at a time stays pending across calls: a wait that runs out
// leaves it going (Beast's stream is not to be used after a cancel), and
// whatever it brings waits in the inbox for the next receive.
struct WebSocketClient::Impl {
    // Declared before the socket, which is built on it and has to be destroyed first.
    asio::io_context io;
    websocket::stream<tcp::socket> socket{io};
    beast::flat_buffer buffer;
    bool reading = false;
    // Never goes back to false: after a failed read the connection counts as over and startRead
    // does nothing more.
    bool ended = false;
    std::deque<WebSocketMessage> inbox;

    // Beast allows one read at a time on a stream. As this does nothing while one is pending, its
    // callers need not know whether an earlier wait left one going.
    void startRead() {
        if (reading || ended) {
            return;
        }
        reading = true;
        // A read appends to the buffer, so without this a message would begin with the bytes of
        // the one before.
        buffer.clear();
        // The handler may run in a later call than the one that started the read. Capturing `this`
        // holds because the Impl stays at its address when the client takes over the pointer.
        socket.async_read(buffer, [this](beast::error_code error, std::size_t) {
            reading = false;
            if (error) {
                ended = true;
                return;
            }
            inbox.push_back({socket.got_text(), beast::buffers_to_string(buffer.data())});
        });
    }

    // Leaves pending operations going when time runs out, so no handler given to the socket may
    // refer to the caller's local variables. The condition is asked before each handler and once
    // more at the end, and may itself start work, as the one in endsWithin does.
    template <class Done>
    bool runFor(Done done, milliseconds limit) {
        io.restart();
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // The context stops whenever it runs out of work, as it does
            // after each read; done() may have started the next.
            if (io.stopped()) {
                io.restart();
            }
            io.run_one_until(deadline);
        }
        return done();
    }
};

WebSocketClient::WebSocketClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, since a unique_ptr cannot delete a type that is only
// declared.
WebSocketClient::~WebSocketClient() = default;

std::unique_ptr<WebSocketClient> WebSocketClient::connect(std::uint16_t port,
                                                          const WebSocketOptions& options,
                                                          int* status) {
    auto impl = std::make_unique<Impl>();
    if (status != nullptr) {
        *status = 0;
    }
    if (!openFrom(impl->io, impl->socket.next_layer(), options.sourceAddress, port,
                  options.receiveBuffer)) {
        return nullptr;
    }
    std::optional<std::string> origin = options.origin;
    if (origin && origin->empty()) {
        origin = "http://" + hostOf(port);
    }
    // Beast calls the decorator while it builds the upgrade request, so it has to be set before
    // the handshake starts.
    impl->socket.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
        if (origin) {
            r.set(http::field::origin, *origin);
        }
    }));
    // Shared with the handler, because the handshake may outlast the wait and writes into the
    // response until it ends.
    auto response = std::make_shared<websocket::response_type>();
    auto done = std::make_shared<bool>(false);
    auto error = std::make_shared<beast::error_code>();
    impl->socket.async_handshake(*response, hostOf(port), options.target,
                                 [response, done, error](beast::error_code shaken) {
                                     *error = shaken;
                                     *done = true;
                                 });
    const bool finished = impl->runFor([&] { return *done; }, kClientWait);
    if (status != nullptr) {
        *status = response->result_int();
    }
    // A refusal such as 403 arrives as an error too: for Beast any answer that does not switch
    // protocols is a declined upgrade.
    if (!finished || *error) {
        return nullptr;
    }
    return std::make_unique<WebSocketClient>(std::move(impl));
}

// True means the bytes were handed to the system, not that the server has acted on them;
// pingAnswered tells that. Running the context here may also finish a pending read, whose message
// then waits in the inbox.
bool WebSocketClient::sendText(const std::string& text) {
    auto done = std::make_shared<bool>(false);
    auto error = std::make_shared<beast::error_code>();
    // The write reads from this copy and may outlast the wait, so the handler keeps it alive.
    auto copy = std::make_shared<std::string>(text);
    impl_->socket.text(true);
    impl_->socket.async_write(asio::buffer(*copy),
                              [done, error, copy](beast::error_code written, std::size_t) {
                                  *error = written;
                                  *done = true;
                              });
    return impl_->runFor([&] { return *done; }, kClientWait) && !*error;
}

std::optional<WebSocketMessage> WebSocketClient::receive(milliseconds limit) {
    if (impl_->inbox.empty()) {
        impl_->startRead();
        // An ended connection stops the wait early. Messages that came before the end stay in the
        // inbox and are still handed out in order.
        impl_->runFor([&] { return !impl_->inbox.empty() || impl_->ended; }, limit);
    }
    if (impl_->inbox.empty()) {
        return std::nullopt;
    }
    WebSocketMessage message = std::move(impl_->inbox.front());
    impl_->inbox.pop_front();
    return message;
}

bool WebSocketClient::endsWithin(milliseconds limit) {
    return impl_->runFor(
        [&] {
            // Each message is thrown away and the next read started, because the close is reached
            // only after everything the server sent before it. Messages passed over here cannot be
            // received later.
            impl_->inbox.clear();
            impl_->startRead();
            return impl_->ended;
        },
        limit);
}

// Beast answers a ping in its read loop, after every message that came before.
bool WebSocketClient::pingAnswered(milliseconds limit) {
    // Shared, because the control callback stays on the stream after this call has returned.
    auto ponged = std::make_shared<bool>(false);
    impl_->socket.control_callback([ponged](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong) {
            *ponged = true;
        }
    });
    auto pinged = std::make_shared<bool>(false);
    impl_->socket.async_ping({}, [pinged](beast::error_code) { *pinged = true; });
    // Beast notices a pong only while a read is going, so one is started unless it is pending
    // already.
    impl_->startRead();
    return impl_->runFor([&] { return *pinged && (*ponged || impl_->ended); }, limit) && *ponged;
}

struct BareConnection::Impl {
    asio::io_context io;
    tcp::socket socket{io};
};

BareConnection::BareConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BareConnection::~BareConnection() = default;

std::unique_ptr<BareConnection> BareConnection::connect(std::uint16_t port,
                                                        const std::string& sourceAddress,
                                                        const std::string& destination) {
    auto impl = std::make_unique<Impl>();
    if (!openFrom(impl->io, impl->socket, sourceAddress, port, 0, destination)) {
        return nullptr;
    }
    return std::make_unique<BareConnection>(std::move(impl));
}

// Sends the bytes as they stand, with no header added, so half a request or several at once can be
// sent.
bool BareConnection::send(const std::string& bytes) {
    bool done = false;
    beast::error_code error;
    asio::async_write(impl_->socket, asio::buffer(bytes),
                      [&](beast::error_code written, std::size_t) {
                          error = written;
                          done = true;
                      });
    return runUntil(impl_->io, done, kClientWait, impl_->socket) && !error;
}

std::optional<std::string> BareConnection::readUntilClosed(milliseconds limit) {
    std::string received;
    char chunk[4096];
    // One deadline for all the reads together: a server that sends a byte now and then cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= milliseconds::zero()) {
            return std::nullopt;
        }
        bool done = false;
        beast::error_code error;
        std::size_t count = 0;
        impl_->socket.async_read_some(asio::buffer(chunk),
                                      [&](beast::error_code read, std::size_t n) {
                                          error = read;
                                          count = n;
                                          done = true;
                                      });
        if (!runUntil(impl_->io, done, left, impl_->socket)) {
            return std::nullopt;
        }
        received.append(chunk, count);
        if (error) {
            return received;
        }
    }
}

}  // namespace tessivane::testing
