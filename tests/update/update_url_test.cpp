// The update URL, its split into host and path, the endpoint in the host and
// the request built from them.
#include "update/update_url.h"

#include "update/app_version.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivane {
namespace {

// The expected URL is built from kVersionText, so a new version number leaves this test passing,
// while a changed path or fixed query fails it.
TEST(UpdateUrlTest, CarriesTheVersionAndTheFixedQuery) {
    EXPECT_EQ(
        buildUpdateUrl("updates.example"),
        std::string("http://updates.example/app/tessivane/Version.php?v=") + kVersionText + "&m=1");
}

TEST(UpdateUrlTest, SplitUrlCases) {
    struct Case {
        std::string url;
        SplitUrl expected;
    };
    const Case cases[] = {
        {"http://a.example/app/x.php?v=1&m=1", {"a.example", "/app/x.php?v=1&m=1"}},
        {"a.example/p", {"a.example", "/p"}},  // no scheme to drop
        {"http://a.example", {"a.example", "/"}},
        {"http://127.0.0.1:8080/p", {"127.0.0.1:8080", "/p"}},
        {"http://a.example/", {"a.example", "/"}},
        {"http://", {"", "/"}},
        {"http://a/b/c//d", {"a", "/b/c//d"}},  // only the first slash splits
        {"HTTP://a/b", {"HTTP:", "//a/b"}},     // the scheme is dropped only as written
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitUrl(c.url), c.expected) << c.url;
    }
}

TEST(UpdateUrlTest, EndpointCases) {
    struct Case {
        std::string host;
        std::optional<Endpoint> expected;
    };
    // Without a colon the port is 80. With one, digits from 1 to 65535 must follow up to the end,
    // so 0 and 65536 fall just outside. Blanks and line breaks are refused here because the host
    // also goes into the Host header.
    const Case cases[] = {
        {"updates.example", Endpoint{"updates.example", 80}},
        {"127.0.0.1:8080", Endpoint{"127.0.0.1", 8080}},
        {"a-b_c.example:65535", Endpoint{"a-b_c.example", 65535}},
        {"a.example:0", std::nullopt},
        {"a.example:65536", std::nullopt},
        {"a.example:", std::nullopt},
        {"a.example:80x", std::nullopt},
        {"a.example:-1", std::nullopt},
        {":80", std::nullopt},
        {"", std::nullopt},
        {"a.example:80:81", std::nullopt},
        {"[::1]:80", std::nullopt},  // IPv4 only
        {"a.example\r\nX-Evil: 1", std::nullopt},
        {"a example", std::nullopt},
        {"user@a.example", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseEndpoint(c.host), c.expected) << c.host;
    }
}

TEST(UpdateUrlTest, RequestIsTheRequestLineAndHostOnly) {
    // The Host header keeps the port as it stood in the URL.
    EXPECT_EQ(buildGetRequest({"a.example:8080", "/app/tessivane/Version.php?v=7&m=1"}),
              "GET /app/tessivane/Version.php?v=7&m=1 HTTP/1.0\r\n"
              "Host: a.example:8080\r\n\r\n");
}

TEST(UpdateUrlTest, RequestIsRefusedRatherThanBentOrOverlong) {
    // The request with an empty path, hence the two blanks after GET. It takes 26 bytes, so a path
    // of kMaxRequestBytes - 26 bytes, slash included, fills the limit exactly and one more "p"
    // exceeds it.
    const std::string fixed = "GET  HTTP/1.0\r\nHost: h\r\n\r\n";
    const std::string longestPath = "/" + std::string(kMaxRequestBytes - fixed.size() - 1, 'p');
    EXPECT_TRUE(buildGetRequest({"h", longestPath}).has_value());
    struct Case {
        const char* why;
        SplitUrl url;
    };
    // The zero-byte path is given its length of 4; without that the string would end at "/a", a
    // valid path.
    const Case cases[] = {
        {"one byte over the buffer", {"h", longestPath + "p"}},
        {"a space would end the request line", {"h", "/a b"}},
        {"a line break would add a header", {"h", "/a\r\nX-Evil: 1"}},
        {"a zero byte", {"h", std::string("/a\0b", 4)}},
        {"a host that is no endpoint", {"h\r\nX: 1", "/"}},
        {"no host", {"", "/"}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(buildGetRequest(c.url).has_value()) << c.why;
    }
}

}  // namespace
}  // namespace tessivane
