// The update check's answer as it comes off the socket: split into header
// and body, then judged for what is shown. The split loses and adds nothing,
// and the shown text is a part of the body within the shown limits.
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "update/http_get.h"
#include "update/version_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    const std::string raw(reinterpret_cast<const char*>(input), size);
    const auto response = splitResponse(raw);
    const bool hasHeaderEnd =
        raw.find("\r\n\r\n") != std::string::npos || raw.find("\n\r\n\r") != std::string::npos;
    fuzz::check(response.has_value() == hasHeaderEnd, "a header end was missed or invented");
    if (!response) {
        return 0;
    }
    fuzz::check(response->header + response->body == raw, "the split lost or added bytes");
    const std::string_view header = response->header;
    fuzz::check(header.ends_with("\r\n\r\n") || header.ends_with("\n\r\n\r"),
                "the header does not end at a header end");
    fuzz::check(header.substr(0, header.size() - 1).find("\r\n\r\n") == std::string_view::npos,
                "the header runs past the first CR LF CR LF");

    const std::string shown = versionTextFromBody(response->body);
    if (!shown.empty()) {
        fuzz::check(
            response->body.size() >= kMinShownBytes && response->body.size() <= kMaxShownBytes,
            "text was shown from a body outside the size limits");
        fuzz::check(shown.size() < kMaxShownBytes && shown.find('\0') == std::string::npos,
                    "the shown text is too long or holds a zero byte");
        fuzz::check(std::string_view(response->body).substr(3, shown.size()) == shown,
                    "the shown text is not the body from its fourth byte");
    }
    return 0;
}
