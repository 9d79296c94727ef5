// The link's secret, its comparison, the mode names settings.ini holds, and
// the link itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "web/web_link.h"
#include "web/web_remote_config.h"
#include "web/web_token.h"

namespace tessivane::testing {
namespace {

// Pins down the string rules behind the web remote's link. Tokens from newWebToken go through
// isWebToken, which judges form alone, while tokenMatches compares a given string with an expected
// one. The mode tests take names to modes and back, and the link test joins host, port and token
// into a URL. The tests share no state and open no connection, so they run in any order.
TEST(WebToken, IsThirtyTwoLowercaseHexDigits) {
    const std::string token = newWebToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    EXPECT_TRUE(isWebToken(token));
}

TEST(WebToken, EveryTokenIsNew) {
    std::set<std::string> tokens;
    // The set drops duplicates, so a single repeat among the 100 tokens would leave its size at 99
    // or less.
    for (int i = 0; i < 100; ++i) {
        tokens.insert(newWebToken());
    }
    EXPECT_EQ(tokens.size(), 100u);
}

TEST(WebToken, OnlyThirtyTwoLowercaseHexDigitsAreAToken) {
    struct Case {
        std::string text;
        bool token;
    };
    // The entry with a NUL inside is given its length, 32, because construction from the bare
    // literal would stop at the NUL. Its literal is split so that the digits after \0 are not read
    // as part of an octal escape.
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789ABCDEF0123456789abcdef", false},
        {"0123456789abcdef0123456789abcde", false},
        {"0123456789abcdef0123456789abcdef0", false},
        {"0123456789abcdeg0123456789abcdef", false},
        {"0123456789abcdef 123456789abcdef", false},
        {std::string("0123456789abcdef\0"
                     "123456789abcdef",
                     32),
         false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebToken(c.text), c.token) << c.text;
    }
}

TEST(WebToken, OnlyTheWholeTokenMatches) {
    const std::string expected = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string given;
        bool matches;
    };
    // The 31 digits plus a NUL have the expected length, so only the last byte tells them apart.
    // The whole token plus a NUL is 33 bytes, yet would pass a comparison that stops at the NUL.
    const Case cases[] = {
        {expected, true},
        {"0123456789abcdef0123456789abcdee", false},
        {"1123456789abcdef0123456789abcdef", false},
        {"0123456789abcdef0123456789abcde", false},
        {"0123456789abcdef0123456789abcdef0", false},
        {expected + std::string(1, '\0'), false},
        {expected.substr(0, 31) + std::string(1, '\0'), false},
        {"", false},
        {"0123456789ABCDEF0123456789ABCDEF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokenMatches(c.given, expected), c.matches) << c.given;
    }
    // Two empty strings are equal, so plain equality would return true here; an empty expected
    // token has to be refused on its own account.
    EXPECT_FALSE(tokenMatches("", "")) << "no secret lets nobody in";
}

TEST(WebRemoteMode, NamesGoBothWaysInAnyCase) {
    struct Case {
        WebRemoteMode mode;
        std::string_view name;
    };
    const Case cases[] = {
        {WebRemoteMode::Off, "off"},
        {WebRemoteMode::ThisComputer, "local"},
        {WebRemoteMode::LocalNetwork, "network"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webRemoteModeName(c.mode), c.name);
        EXPECT_EQ(webRemoteModeFromName(c.name), c.mode);
    }
    EXPECT_EQ(webRemoteModeFromName("LOCAL"), WebRemoteMode::ThisComputer);
    EXPECT_EQ(webRemoteModeFromName("Network"), WebRemoteMode::LocalNetwork);
    // Case is folded but nothing is trimmed or completed: "local " keeps its space and "of" is
    // only a prefix, so neither yields a mode.
    for (const std::string_view other : {"", "on", "local ", " off", "lan", "networks", "of"}) {
        EXPECT_FALSE(webRemoteModeFromName(other)) << "'" << other << "'";
    }
}

TEST(WebLink, NamesTheHostThePortAndTheToken) {
    EXPECT_EQ(webRemoteLink("127.0.0.1", 8765, "0123456789abcdef0123456789abcdef"),
              "http://127.0.0.1:8765/r/0123456789abcdef0123456789abcdef/");
    EXPECT_EQ(webLinkHost(WebRemoteMode::ThisComputer), "127.0.0.1");
    EXPECT_EQ(webLinkHost(WebRemoteMode::Off), "");
    // This address depends on the machine running the test, so only its properties are checked:
    // present, and outside the loopback range.
    const std::string network = webLinkHost(WebRemoteMode::LocalNetwork);
    EXPECT_FALSE(network.empty());
    EXPECT_FALSE(network.starts_with("127.")) << network;
}

}  // namespace
}  // namespace tessivane::testing
