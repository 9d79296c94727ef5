// The Screen Request Delay field's text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/screen_request_delay.h"

namespace tessivane {
namespace {

// The range is lopsided: 10000 is the highest delay taken, while negative delays go all the way
// down to INT32_MIN. A refusal is an empty optional, so "-0", which gives 0, stays distinct from
// "", which gives nothing.
TEST(ScreenRequestDelayTest, AcceptsASignAndDigitsUpToTenSeconds) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> delay;
    };
    // The limit applies to the value, not to the length of the text: "+010000" passes as 10000,
    // the shorter "10001" does not.
    const Case cases[] = {
        {"+25", 25},
        {"007", 7},
        {"-0", 0},
        {"100", 100},
        {"-40", -40},
        {"10000", 10000},
        {"+010000", 10000},
        {"-2147483648", INT32_MIN},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {" 100", std::nullopt},
        {"100 ", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        // Above ten seconds, or too long for 32 bits: refused rather than
        // limited or wrapped.
        {"10001", std::nullopt},
        {"2147483647", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make a leading or trailing space visible in a failure message.
        EXPECT_EQ(parseScreenRequestDelay(c.text), c.delay) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tessivane
