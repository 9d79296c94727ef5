#include "web/web_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tessivane {

namespace {
constexpr std::size_t kTokenBytes = kWebTokenLength / 2;

bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
}  // namespace

// getrandom blocks only until the kernel's pool is first seeded, which is long
// past by the time anyone opens Preferences; a short read of 16 bytes does not
// happen, but is retried rather than trusted.
std::string newWebToken() {
    std::uint8_t bytes[kTokenBytes];
    std::size_t done = 0;
    while (done < kTokenBytes) {
        const ssize_t n = ::getrandom(bytes + done, kTokenBytes - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    token.reserve(kWebTokenLength);
    for (const std::uint8_t byte : bytes) {
        token.push_back(kDigits[byte >> 4]);
        token.push_back(kDigits[byte & 0x0F]);
    }
    return token;
}

bool isWebToken(std::string_view text) {
    if (text.size() != kWebTokenLength) {
        return false;
    }
    for (const char c : text) {
        if (!isLowerHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Every byte of the expected token is compared, whatever the guess holds: a
// guess of another length is compared against itself-sized padding of zeros,
// so neither its length nor its first wrong digit shortens the loop. The
// volatile keeps the compiler from turning the loop back into an early exit.
bool tokenMatches(std::string_view given, std::string_view expected) {
    volatile unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char g =
            i < given.size() ? static_cast<unsigned char>(given[i]) : static_cast<unsigned char>(0);
        difference = difference | (g ^ static_cast<unsigned char>(expected[i]));
    }
    return difference == 0 && !expected.empty();
}

}  // namespace tessivane
