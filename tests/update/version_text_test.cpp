// What of the server's answer is shown: the body rules on their own, then
// the whole check against a server that answers each body.
#include "update/version_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/loopback_http_server.h"
#include "update/app_version.h"
#include "update/update_check.h"

namespace tessivane {
namespace {

using testing::LoopbackHttpServer;

// One table serves two tests: `text` is what versionTextFromBody gives and `shown` is what
// checkForUpdates gives after its length check. They part for "V: x", where the text "x" is found
// but is too short to show.
struct BodyCase {
    const char* why;
    std::string body;
    std::optional<std::string> shown;
    // What the body rules give, where it is not what is shown.
    std::optional<std::string> text = std::nullopt;
};

// The mark is "V:" without the blank: "V:1.3" is accepted and loses "V:1", leaving ".3". At the
// upper end, 3 + 1020 bytes make 1023 and pass, while 3 + 1021 make 1024 and give nothing. Bodies
// holding a zero byte pass their length, or the literal would be cut there.
const BodyCase kBodyCases[] = {
    {"mark, blank and message", "V: Version 1.3 is out", "Version 1.3 is out"},
    {"the first three bytes go whatever they are", "V:1.3", ".3"},
    {"the mark in the middle counts; the text still starts at byte four", "abcdV: x", "dV: x"},
    {"no mark", "Version 1.3", std::nullopt},
    {"four bytes leave one, too short to show", "V: x", std::nullopt, "x"},
    {"five bytes leave two, shown", "V: xy", "xy"},
    {"three bytes leave nothing", "V: ", std::nullopt},
    {"1023 bytes are looked at", "V: " + std::string(1020, 'a'), std::string(1020, 'a')},
    {"1024 bytes are not", "V: " + std::string(1021, 'a'), std::nullopt},
    {"the mark after a zero byte is not seen", std::string("abc\0V: x", 8), std::nullopt},
    {"the text ends at a zero byte", std::string("V: ab\0cd", 8), "ab"},
    {"HTML is text like any other", "V: <b>new</b>", "<b>new</b>"},
    {"empty body", "", std::nullopt},
};

TEST(VersionTextTest, BodyRules) {
    for (const BodyCase& c : kBodyCases) {
        // Falls back from `text` to `shown` to "", since versionTextFromBody reports a body
        // without usable text as an empty string.
        EXPECT_EQ(versionTextFromBody(c.body), c.text.value_or(c.shown.value_or(""))) << c.why;
    }
}

TEST(VersionTextTest, CheckShowsWhatTheServerSaysInTheExpectedForm) {
    for (const BodyCase& c : kBodyCases) {
        // A new server for each case, so that the request count below covers this case alone.
        LoopbackHttpServer server(LoopbackHttpServer::answers("HTTP/1.0 200 OK\r\n\r\n" + c.body));
        EXPECT_EQ(checkForUpdates(server.host()), c.shown) << c.why;
        // Stops the test here if no request came, as the next check reads the first element.
        ASSERT_EQ(server.requests().size(), 1u) << c.why;
        EXPECT_EQ(server.requests()[0], "GET /app/tessivane/Version.php?v=" TESSIVANE_VERSION_TEXT
                                        "&m=1 HTTP/1.0\r\n"
                                        "Host: " +
                                            server.host() + "\r\n\r\n");
    }
}

// The status line is not looked at.
TEST(VersionTextTest, ErrorStatusWithTheMarkIsShownLikeAnyOther) {
    LoopbackHttpServer server(
        LoopbackHttpServer::answers("HTTP/1.0 404 Not Found\r\n\r\nV: moved"));
    EXPECT_EQ(checkForUpdates(server.host()), "moved");
}

// At the deadline the receive fails with no bytes read, which httpGet turns into no response.
TEST(VersionTextTest, SilentServerShowsNothingAfterTheTimeLimit) {
    LoopbackHttpServer server(LoopbackHttpServer::holds());
    FetchOptions options;
    options.timeLimit = std::chrono::milliseconds(300);
    EXPECT_EQ(checkForUpdates(server.host(), options), std::nullopt);
}

TEST(VersionTextTest, UnknownHostShowsNothing) {
    FetchOptions options;
    options.timeLimit = std::chrono::milliseconds(300);
    // Claims that an outside interface is up, so that the check gets past the network rule to the
    // lookup even on a machine that has only the loopback.
    options.listInterfaces = [] { return std::vector<NetworkInterface>{{"eth0", true, false}}; };
    EXPECT_EQ(checkForUpdates("no-such-host.invalid", options), std::nullopt);
}

}  // namespace
}  // namespace tessivane
