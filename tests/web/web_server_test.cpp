// The web remote on real loopback sockets, with Beast as the browser: what
// it serves, what it refuses, the bounds it holds browsers to, and the
// screens every page is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controller/traffic_log_file.h"
#include "resources/embedded_resources.h"
#include "tests/support/scratch_folder.h"
#include "tests/web/web_fixture.h"
#include "web/page_files.h"
#include "web/page_messages.h"
#include "web/screen_message.h"

namespace tessivane::testing {
namespace {

using namespace std::chrono_literals;

// Adds nothing to the fixture but the name these tests run under. GoogleTest builds a new object
// for each test, so no server, port or log carries over from one to the next.
class WebServer : public WebRemoteFixture {};

// Compares each header in kAnswerHeaders with its exact value. The answer keeps its names in lower
// case, so the listed name is lowered before the lookup. A header that is missing reads as empty
// and so fails against any value that is not.
void expectLockedDown(const HttpAnswer& answer, const std::string& what) {
    for (const auto& [name, value] : kAnswerHeaders) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(answer.header(lower), value) << what << ": " << name;
    }
}

// A screen whose lit pixels spell `seed` along the top row, so that each of
// a run differs from the one before.
ScreenImage screenNumbered(int seed) {
    ScreenImage image;
    image.width = 240;
    image.height = 64;
    image.bitmap = Bitmap(240, 64, kOpaqueBlack);
    // The lowest bit is leftmost: seed 5, binary 101, lights the pixels at 0 and 2. Sixteen bits
    // are drawn, so seeds from 0 to 65535 all give different screens.
    for (int bit = 0; bit < 16; ++bit) {
        if ((seed >> bit) & 1) {
            image.bitmap.at(bit, 0) = kOpaqueWhite;
        }
    }
    // Lit for every seed, so even seed 0 is not an all-black screen and the very last pixel has to
    // come through as well.
    image.bitmap.at(239, 63) = kOpaqueWhite;
    return image;
}

// The expected bytes are taken from pageFile, so this shows that the server sends a file
// unchanged, under the right type, and that HEAD gives the same status and headers without the
// body.
TEST_F(WebServer, ServesThePageAndEachFileWithItsTypeAndTheLockedDownHeaders) {
    startRemote();
    struct Case {
        std::string path;
        std::string file;
        std::string type;
    };
    const Case cases[] = {
        {"", "index.html", "text/html; charset=utf-8"},
        {"remote.js", "remote.js", "text/javascript; charset=utf-8"},
        {"remote.css", "remote.css", "text/css; charset=utf-8"},
        {"panel.png", "panel.png", "image/png"},
    };
    for (const Case& c : cases) {
        const auto file = pageFile(c.file);
        ASSERT_TRUE(file) << c.file;
        const std::string bytes(reinterpret_cast<const char*>(file->bytes.data()),
                                file->bytes.size());
        const HttpAnswer get = httpGet(port, under(c.path));
        EXPECT_EQ(get.status, 200) << c.path;
        EXPECT_EQ(get.header("content-type"), c.type) << c.path;
        EXPECT_EQ(get.body, bytes) << c.path;
        expectLockedDown(get, c.path);

        const HttpAnswer head = httpRequest(port, {"HEAD", under(c.path), {}, {}, false});
        EXPECT_EQ(head.status, 200) << c.path;
        // The length of the body that a GET would bring, although none follows here.
        EXPECT_EQ(head.header("content-length"), std::to_string(bytes.size())) << c.path;
        EXPECT_EQ(head.body, "") << c.path;
        expectLockedDown(head, "HEAD " + c.path);
    }
    // The loop above would accept whatever picture pageFile returned; this ties the served one to
    // the resource itself.
    const auto picture = pngResource(kPanelPicture2xResourceId);
    EXPECT_EQ(httpGet(port, under("panel.png")).body,
              std::string(reinterpret_cast<const char*>(picture.data()), picture.size()))
        << "the panel picture at twice its size";
}

TEST_F(WebServer, AWrongOrMissingTokenGets403WithNothingElseAndTheConnectionClosed) {
    startRemote();
    const std::string offByOne = "0123456789abcdef0123456789abcdee";
    const std::string targets[] = {
        under("", offByOne),
        under("remote.js", offByOne),
        under("panel.png", offByOne),
        under("ws", offByOne),
        under("", "0123456789abcdef0123456789abcde"),
        under("", ""),
        "/",
        "/remote.js",
        "/ws",
        "/r/",
        "/favicon.ico",
        "/r/" + std::string(kTestToken),
    };
    for (const std::string& target : targets) {
        if (target == "/r/" + std::string(kTestToken)) {
            continue;  // the right token with no page: 404, below
        }
        const HttpAnswer answer = httpRequest(port, {"GET", target, {}, {}, true});
        EXPECT_EQ(answer.status, 403) << target;
        EXPECT_EQ(answer.body, "") << target;
        EXPECT_TRUE(answer.closedAfter) << target;
        expectLockedDown(answer, target);
    }
    int status = 0;
    // Keeps the page's own origin, so only the token can be the cause of the refusal.
    WebSocketOptions wrong = pageSocket();
    wrong.target = under("ws", offByOne);
    EXPECT_FALSE(WebSocketClient::connect(port, wrong, &status));
    EXPECT_EQ(status, 403);
    wrong.target = "/ws";
    EXPECT_FALSE(WebSocketClient::connect(port, wrong, &status));
    EXPECT_EQ(status, 403);
    // Nothing refused above may have led to a press or a program change.
    EXPECT_TRUE(actions.events().empty());
}

// Whoever has the token is told what was wrong with the request. "index.html" is a 404 as well,
// because the page answers only at the empty name after the token.
TEST_F(WebServer, TheRightTokenWithAnotherPathOrMethodGets404Or405) {
    startRemote();
    struct Case {
        HttpRequest request;
        int status;
    };
    const Case cases[] = {
        {{"GET", under("index.html"), {}, {}, false}, 404},
        {{"GET", under("../remote.js"), {}, {}, false}, 404},
        {{"GET", under("%2e%2e/%2e%2e/etc/passwd"), {}, {}, false}, 404},
        {{"GET", "/r/" + std::string(kTestToken), {}, {}, false}, 404},
        {{"POST", under(""), {}, {}, false}, 405},
        {{"DELETE", under("ws"), {}, {}, false}, 405},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = httpRequest(port, c.request);
        EXPECT_EQ(answer.status, c.status) << c.request.method << " " << c.request.target;
        expectLockedDown(answer, c.request.target);
    }
    // The 405 also has to name the methods that are allowed.
    EXPECT_EQ(httpRequest(port, {"POST", under(""), {}, {}, false}).header("allow"), "GET, HEAD");
}

TEST_F(WebServer, ARequestTooLargeOrWithABodyIsClosedUnanswered) {
    startRemote();
    // The padding alone is over the 8192 bytes of the bound. The 7000 bytes of the next request
    // leave 1192 for the request line and the other headers, so it must be answered.
    HttpRequest large{"GET", under(""), {{"X-Padding", std::string(9000, 'a')}}, {}, false};
    EXPECT_EQ(httpRequest(port, large).status, 0) << "headers over 8 KiB";
    HttpRequest justUnder{"GET", under(""), {{"X-Padding", std::string(7000, 'a')}}, {}, false};
    EXPECT_EQ(httpRequest(port, justUnder).status, 200);
    // Seven bytes are well within any size limit, so it is the presence of a body that ends this
    // connection. Status 0 means that not even an error answer came.
    HttpRequest withBody{"GET", under(""), {}, "press 7", false};
    EXPECT_EQ(httpRequest(port, withBody).status, 0);
}

TEST_F(WebServer, AnHttpConnectionWithNoRequestIsClosedAfterTheIdleTime) {
    WebRemoteLimits limits;
    // Far shorter than the ten seconds the client waits, so the server's limit is the first to run
    // out.
    limits.httpIdle = 200ms;
    startRemote(limits);
    auto silent = BareConnection::connect(port);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->readUntilClosed(), "");
    auto slow = BareConnection::connect(port);
    ASSERT_TRUE(slow);
    // The empty line that ends the headers is missing, so the request stays incomplete however
    // long the server waits.
    ASSERT_TRUE(slow->send("GET " + under("") + " HTTP/1.1\r\nHost: x\r\n"));
    EXPECT_EQ(slow->readUntilClosed(), "") << "a request that never ends";
}

// A connection kept for a next request would hold one of the address's few
// places while it idled: the page's files come on connections that close.
TEST_F(WebServer, EachAnswerClosesItsConnection) {
    startRemote();
    auto connection = BareConnection::connect(port);
    ASSERT_TRUE(connection);
    const std::string request = "GET " + under("remote.css") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    // Three complete requests go out in one piece, so the second and third are already on their
    // way when the first is answered. They must bring no answer of their own.
    ASSERT_TRUE(connection->send(request + request + request));
    const auto answers = connection->readUntilClosed();
    ASSERT_TRUE(answers) << "the server closes the connection";
    int count = 0;
    // Counts the status lines; searching on from one past the last find keeps the same one from
    // being counted twice.
    for (std::size_t at = answers->find("HTTP/1.1 200"); at != std::string::npos;
         at = answers->find("HTTP/1.1 200", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_NE(answers->find("Connection: close"), std::string::npos) << *answers;
}

TEST_F(WebServer, APageIsGreetedWithTheHelloAndTheStateAndNoScreenBeforeOne) {
    startRemote();
    remote->setLinkDescription("serial pts/3");
    // Connects directly, because connectPage would take the hello and the state that are checked
    // here.
    auto client = WebSocketClient::connect(port, pageSocket());
    ASSERT_TRUE(client);
    const auto hello = client->receive();
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->text);
    EXPECT_EQ(hello->data, helloMessage());
    const auto state = client->receive();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->text);
    EXPECT_EQ(state->data, stateMessage("serial pts/3", ""));
    EXPECT_TRUE(client->pingAnswered());
    // A short wait, since it has to run out for the test to pass. Its read stays pending and
    // brings the state message that the stale note causes next.
    EXPECT_FALSE(client->receive(100ms)) << "no screen has come yet";

    remote->showStaleNote("no answer from pts/3");
    const auto noted = client->receive();
    ASSERT_TRUE(noted);
    EXPECT_EQ(noted->data, stateMessage("serial pts/3", "no answer from pts/3"));
    remote->installImage(screenNumbered(1));
    std::vector<WebSocketMessage> after;
    // One installed image causes two messages: the state with its note emptied, then the screen as
    // a binary message. They are collected first, so a missing one shows up in the size check.
    for (int i = 0; i < 2; ++i) {
        if (auto message = client->receive()) {
            after.push_back(*message);
        }
    }
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].data, stateMessage("serial pts/3", "")) << "a screen clears the note";
    EXPECT_FALSE(after[1].text);
    EXPECT_EQ(after[1].data, packScreenMessage(screenNumbered(1)));
}

TEST_F(WebServer, APageThatConnectsLaterGetsTheLatestScreenAndState) {
    startRemote();
    // Installed before any page is there. Only the second may arrive: a new page gets the latest
    // screen, not those that came before it.
    remote->installImage(screenNumbered(7));
    remote->installImage(screenNumbered(8));
    remote->showStaleNote("no answer");
    auto client = WebSocketClient::connect(port, pageSocket());
    ASSERT_TRUE(client);
    std::vector<std::string> texts;
    std::vector<std::string> screens;
    // The three messages are sorted by kind, so the test fixes the order of the hello and the
    // state but not where the screen comes among them.
    for (int i = 0; i < 3; ++i) {
        const auto message = client->receive();
        ASSERT_TRUE(message);
        (message->text ? texts : screens).push_back(message->data);
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], helloMessage());
    // "none" is the link's text as long as setLinkDescription has not been called. The note was
    // set after the last screen, so no screen has cleared it.
    EXPECT_EQ(texts[1], stateMessage("none", "no answer"));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0], packScreenMessage(screenNumbered(8)));
}

TEST_F(WebServer, AServerStartedAfterTheScreenStillHasIt) {
    // Does by hand what startRemote does, because the image has to be installed between building
    // the remote and applying the config. No server exists at that moment, so the remote itself
    // must keep the screen.
    remote = std::make_unique<WebRemote>(loggingActions(), &traffic);
    remote->installImage(screenNumbered(3));
    config.mode = WebRemoteMode::ThisComputer;
    config.port = 0;
    config.token = kTestToken;
    ASSERT_EQ(remote->apply(config), "");
    port = *remote->listeningPort();
    auto client = connectPage();
    ASSERT_TRUE(client);
    // connectPage has already taken the hello and the state, so the next message must be the
    // screen.
    const auto screen = client->receive();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->data, packScreenMessage(screenNumbered(3)));
}

TEST_F(WebServer, TwoPagesReceiveTheSameScreenBytes) {
    startRemote();
    auto first = connectPage();
    auto second = connectPage("127.0.0.2");
    ASSERT_TRUE(first && second);
    for (int seed : {5, 6}) {
        remote->installImage(screenNumbered(seed));
        // Both pages read each screen before the next one is installed, so the comparison does not
        // depend on how fast either of them is.
        const auto one = first->receive();
        const auto two = second->receive();
        ASSERT_TRUE(one && two);
        EXPECT_FALSE(one->text);
        EXPECT_EQ(one->data.size(), kScreenMessageBytes);
        EXPECT_EQ(one->data, packScreenMessage(screenNumbered(seed)));
        EXPECT_EQ(two->data, one->data);
    }
}

TEST_F(WebServer, AWebSocketFromAnotherOriginOrNoneIsRefused) {
    startRemote();
    // Each differs from the page's own origin in one respect: the host, a missing port, the next
    // port, the scheme, an opaque origin, or no header at all. The sum with the port is an int, so
    // port 65535 gives 65536 and does not wrap to 0.
    const std::optional<std::string> origins[] = {
        std::string("http://evil.example"),
        std::string("http://127.0.0.1"),
        "http://127.0.0.1:" + std::to_string(port + 1),
        "https://127.0.0.1:" + std::to_string(port),
        std::string("null"),
        std::nullopt,
    };
    for (const auto& origin : origins) {
        // The target keeps the right token, so a 403 here can come only from the origin.
        WebSocketOptions options = pageSocket();
        options.origin = origin;
        int status = 0;
        EXPECT_FALSE(WebSocketClient::connect(port, options, &status)) << origin.value_or("none");
        EXPECT_EQ(status, 403) << origin.value_or("none");
    }
    EXPECT_TRUE(connectPage()) << "its own origin is taken";
}

TEST_F(WebServer, PressesAndProgramChangesReachTheActionsInTheOrderSent) {
    startRemote();
    auto client = connectPage();
    ASSERT_TRUE(client);
    // "press 24" stands twice in a row because repeated presses must not be merged, and the
    // program change stands between presses because it has to keep its place among them.
    const std::vector<std::string> sent = {"press 7",  "press 2",  "press 8",    "press 39",
                                           "press 24", "press 24", "program 42", "press 6"};
    for (const std::string& message : sent) {
        ASSERT_TRUE(client->sendText(message));
    }
    ASSERT_TRUE(actions.waitForCount(sent.size()));
    // Comparing the whole list shows that nothing was lost, doubled, added or moved.
    EXPECT_EQ(actions.events(), sent);
}

TEST_F(WebServer, MessagesThatAreNotThePagesAreIgnoredAndTheSocketStaysOpen) {
    startRemote();
    auto client = connectPage();
    ASSERT_TRUE(client);
    // "press 4294967303" is 2 to the 32nd plus 7: a number cut to 32 bits would turn it into the
    // valid press 7. The 64 sevens fill the size bound exactly, so they must be ignored like the
    // others and not close the socket.
    const std::vector<std::string> hostiles = {
        "press 99", "press -1", "press 1",          "program 123456789", "program x",
        "",         "hello",    "press 4294967303", std::string(64, '7')};
    for (const std::string& hostile : hostiles) {
        ASSERT_TRUE(client->sendText(hostile)) << hostile;
    }
    // A valid press after all the others shows that the socket still works. Messages are handled
    // in the order sent, so once it is logged, any earlier one that was wrongly accepted would be
    // in the log too.
    ASSERT_TRUE(client->sendText("press 15"));
    ASSERT_TRUE(actions.waitForCount(1));
    EXPECT_TRUE(client->pingAnswered());
    EXPECT_EQ(actions.events(), std::vector<std::string>{"press 15"});
}

TEST_F(WebServer, AMessageOverTheBoundClosesTheSocketUnheard) {
    startRemote();
    auto client = connectPage();
    ASSERT_TRUE(client);
    // One byte over the bound of 64. The text begins like a valid press, so acting on its first
    // part would show up in the log.
    ASSERT_TRUE(client->sendText("press 7" + std::string(58, ' ')));  // 65 bytes
    EXPECT_TRUE(client->endsWithin());
    // The connection's place must be given back as well, not just its socket closed.
    EXPECT_TRUE(traffic.waitForOpen(0));
    EXPECT_TRUE(actions.events().empty());
}

TEST_F(WebServer, PressesBeyondTheBurstAreDropped) {
    WebRemoteLimits limits;
    // Twelve messages are sent against a burst of five: the first five pass, and the rest are
    // dropped without closing the socket.
    limits.pressBurst = 5;
    limits.pressesPerSecond = 1;
    startRemote(limits);
    auto client = connectPage();
    ASSERT_TRUE(client);
    // Taken before the first message, so that the time measured covers the whole span in which the
    // bucket can refill.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(client->sendText(i == 11 ? "program 9" : "press 2"));
    }
    // Dropped messages leave no trace to wait for, so the answered ping is what tells that all
    // twelve have been handled.
    ASSERT_TRUE(client->pingAnswered());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    const std::vector<std::string> events = actions.events();
    // The bucket refills one a second, which a slow run may see once or twice.
    EXPECT_GE(events.size(), 5u);
    // Whole seconds are enough: in 2.4 seconds at one a second the bucket gains two full presses,
    // so at most seven events may be there.
    EXPECT_LE(events.size(), 5u + static_cast<std::size_t>(seconds));
    EXPECT_EQ(std::count(events.begin(), events.end(), "program 9"), 0)
        << "a program change counts against the same bucket";
}

TEST_F(WebServer, ANinthConnectionAndAFifthFromOneAddressAreClosedAtOnce) {
    startRemote();
    std::vector<std::unique_ptr<WebSocketClient>> pages;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(connectPage("127.0.0.1"));
        ASSERT_TRUE(pages.back());
    }
    auto fifth = BareConnection::connect(port, "127.0.0.1");
    ASSERT_TRUE(fifth) << "the system takes the connection; the server closes it";
    // The result is not checked, because the server may have closed the connection before the
    // request is written.
    fifth->send("GET " + under("") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(fifth->readUntilClosed(), "") << "a fifth from one address";

    for (int i = 0; i < 3; ++i) {
        pages.push_back(connectPage("127.0.0.2"));
        ASSERT_TRUE(pages.back());
    }
    auto eighth = BareConnection::connect(port, "127.0.0.2");
    ASSERT_TRUE(eighth);
    // A bare connection gets no reply that would show it was taken. Without this wait the ninth
    // might reach the server before the eighth was counted.
    ASSERT_TRUE(traffic.waitForOpen(8));
    auto ninth = BareConnection::connect(port, "127.0.0.3");
    ASSERT_TRUE(ninth);
    ninth->send("GET " + under("") + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(ninth->readUntilClosed(), "") << "a ninth in all";
    int status = 0;
    EXPECT_FALSE(WebSocketClient::connect(port, pageSocket("127.0.0.3"), &status));

    // Destroying the client closes its socket. The server learns of it a little later, so the test
    // waits for the count to fall before it tries the free place.
    eighth.reset();
    ASSERT_TRUE(traffic.waitForOpen(7)) << "the server hears the close";
    EXPECT_TRUE(connectPage("127.0.0.3")) << "a place given back is taken again";
    // These are the seven pages opened in the two loops; none of the refusals may have cost one of
    // them its connection.
    for (const auto& page : pages) {
        EXPECT_TRUE(page->pingAnswered()) << "the admitted ones are untouched";
    }
}

TEST_F(WebServer, APageThatStopsReadingDoesNotHoldUpTheOthers) {
    startRemote();
    WebSocketOptions stalledOptions = pageSocket("127.0.0.2");
    stalledOptions.receiveBuffer = 4096;
    // Not through connectPage, which would read two messages: this client leaves even the hello
    // and the state unread.
    auto stalled = WebSocketClient::connect(port, stalledOptions);
    ASSERT_TRUE(stalled);  // it never reads again
    // More than the socket buffers on both sides hold: its write is stuck.
    for (int seed = 0; seed < 400; ++seed) {
        remote->installImage(screenNumbered(seed));
    }
    auto reader = connectPage();
    ASSERT_TRUE(reader);
    // The reader came after all 400 screens, so its first one is number 399, the last installed.
    const auto latest = reader->receive();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->data, packScreenMessage(screenNumbered(399)));
    // Each screen has to arrive before the next is installed, so one held up by the stalled page
    // would fail at its own seed.
    for (int seed = 1000; seed < 1050; ++seed) {
        remote->installImage(screenNumbered(seed));
        const auto screen = reader->receive();
        ASSERT_TRUE(screen) << seed;
        ASSERT_EQ(screen->data, packScreenMessage(screenNumbered(seed))) << seed;
    }
    // The way in must stay open too: a press still reaches the actions while the other page's
    // write is stuck.
    ASSERT_TRUE(reader->sendText("press 2"));
    EXPECT_TRUE(actions.waitForCount(1));
}

// Three connections in different states meet the stop: a page that does not read what it is sent,
// a page that is idle, and an HTTP request whose headers never end.
TEST_F(WebServer, StopClosesEveryConnectionStalledOrNot) {
    startRemote();
    WebSocketOptions stalledOptions = pageSocket("127.0.0.2");
    stalledOptions.receiveBuffer = 4096;
    auto stalled = WebSocketClient::connect(port, stalledOptions);
    ASSERT_TRUE(stalled);
    for (int seed = 0; seed < 200; ++seed) {
        remote->installImage(screenNumbered(seed));
    }
    auto page = connectPage();
    auto halfRequest = BareConnection::connect(port);
    ASSERT_TRUE(page && halfRequest);
    halfRequest->send("GET / HTTP/1.1\r\n");
    // The half request gets no reply to go by, so the test waits until the server has counted all
    // three; otherwise the stop might come before one was taken.
    ASSERT_TRUE(traffic.waitForOpen(3));
    remote->stop();
    EXPECT_FALSE(remote->listeningPort());
    // Read without waiting: by the time stop returns, every close must already have been logged.
    EXPECT_EQ(traffic.openNow(), 0);
    // Screens may still be queued ahead of the close; endsWithin discards them on its way to it.
    EXPECT_TRUE(page->endsWithin());
    EXPECT_TRUE(halfRequest->readUntilClosed());
    EXPECT_FALSE(BareConnection::connect(port)) << "nothing listens";
}

TEST_F(WebServer, TheTrafficLogNamesEachBrowserOpenedAndClosedAndNeverTheToken) {
    startRemote();
    {
        // Lives only inside this block, so the page's connection closes at its end and the log can
        // fall back to none open.
        auto page = connectPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(httpGet(port, under("remote.js")).status, 200);
        EXPECT_EQ(httpGet(port, under("", "0123456789abcdef0123456789abcdee")).status, 403);
    }
    ASSERT_TRUE(traffic.waitForOpen(0));
    const std::vector<std::string> lines = traffic.lines();
    // Three connections, the page, the answered file and the refused request, each with one line
    // opened and one closed.
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        const std::string address = line.substr(0, space);
        const std::string port = address.substr(std::min(address.size(), std::size_t{10}));
        EXPECT_TRUE(address.starts_with("127.0.0.1:") && !port.empty() &&
                    port.find_first_not_of("0123456789") == std::string::npos)
            << line;
        EXPECT_TRUE(line.ends_with(" opened") || line.ends_with(" closed")) << line;
        // Only one space is allowed, so nothing can follow the word opened or closed, such as a
        // request target.
        EXPECT_EQ(line.find(' ', space + 1), std::string::npos) << line;
        // Half a token is looked for, since both the right token and the wrong one used above
        // begin with these digits.
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with(" opened"); }),
              3);
}

// Needs no server: it writes to the log file directly, with a clock that stands still so that both
// lines carry the same time.
TEST_F(WebServer, TheTrafficLogFileWritesABrowsersLine) {
    ScratchFolder folder("web-remote");
    const auto path = folder.path() / "traffic.log";
    const auto stamp = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    auto opened = TrafficLogFile::open(path, [&] { return stamp; });
    ASSERT_TRUE(opened.log) << opened.error;
    opened.log->browser("127.0.0.1:41234", true);
    opened.log->browser("127.0.0.1:41234", false);
    // The file is read back while the log is still open, so its lines have to be flushed first.
    opened.log->flush();
    // Formatted by the log's own function, so the test fixes the layout of the line and not the
    // form of the timestamp.
    const std::string time = formatLogTimestamp(stamp);
    std::ifstream file(path);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(written,
              time + " web 127.0.0.1:41234 opened\n" + time + " web 127.0.0.1:41234 closed\n");
}

// Tests reach no address beyond the loopback; 127.0.0.2 stands for another
// address of the machine: only the wildcard the local network listens on
// answers there.
TEST_F(WebServer, ThisComputerAnswersOnOneAddressAndTheLocalNetworkOnAll) {
    startRemote();
    EXPECT_FALSE(BareConnection::connect(port, "127.0.0.1", "127.0.0.2"));
    EXPECT_TRUE(BareConnection::connect(port, "127.0.0.1", "127.0.0.1"));

    WebRemoteConfig everywhere = config;
    everywhere.mode = WebRemoteMode::LocalNetwork;
    ASSERT_EQ(remote->apply(everywhere), "");
    // The config asks for port 0, so the new server may be given another port than the first one
    // had.
    port = *remote->listeningPort();
    auto elsewhere = BareConnection::connect(port, "127.0.0.1", "127.0.0.2");
    ASSERT_TRUE(elsewhere);
    ASSERT_TRUE(elsewhere->send("GET " + under("remote.css") +
                                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const auto answer = elsewhere->readUntilClosed();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << *answer;
}

TEST_F(WebServer, ApplyMovesOrKeepsTheListeningAsTheConfigSays) {
    startRemote();
    const std::uint16_t first = port;
    EXPECT_EQ(remote->apply(config), "");
    // The config asks for port 0, so a server started anew could come up on another port. The
    // unchanged number shows that it was left running.
    EXPECT_EQ(remote->listeningPort(), first) << "the same config keeps the server";

    WebRemoteConfig renewed = config;
    renewed.token = "fedcba9876543210fedcba9876543210";
    ASSERT_EQ(remote->apply(renewed), "");
    port = *remote->listeningPort();
    // `under` adds the old token unless it is given another, so this is the former link sent to
    // the new server.
    EXPECT_EQ(httpGet(port, under("")).status, 403) << "the old link no longer opens";
    EXPECT_EQ(httpGet(port, under("", renewed.token)).status, 200);

    WebRemote other(loggingActions());
    WebRemoteConfig taken = renewed;
    // Names the real port the first remote is listening on, where the other configs leave the
    // choice to the system. The second remote must report the clash and not listen anywhere.
    taken.port = port;
    EXPECT_EQ(other.apply(taken), "port " + std::to_string(port) + " is in use");
    EXPECT_FALSE(other.listeningPort());

    // The port is 0 again, so it cannot be the reason for the failure; only the empty token can.
    // The wording of the error is left open.
    WebRemoteConfig noSecret = renewed;
    noSecret.token = "";
    EXPECT_NE(other.apply(noSecret), "");
    EXPECT_FALSE(other.listeningPort());

    WebRemoteConfig off = renewed;
    off.mode = WebRemoteMode::Off;
    // Turning the remote off is not an error: apply returns an empty text as it does on success,
    // and the port is closed by then.
    EXPECT_EQ(remote->apply(off), "");
    EXPECT_FALSE(remote->listeningPort());
    EXPECT_FALSE(BareConnection::connect(port));
}

}  // namespace
}  // namespace tessivane::testing
