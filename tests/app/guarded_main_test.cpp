#include "platform/guarded_main.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace tessivane {
namespace {

// A failure that escapes a program's body ends it with a failing status and
// one line on stderr; a body that returns keeps its own status and says nothing.
TEST(GuardedMain, EscapedFailuresEndWithAFailingStatusAndOneLine) {
    const struct {
        const char* name;
        std::function<int()> body;
        int status;
        std::string said;
    } cases[] = {
        {"returns 0", [] { return 0; }, 0, ""},
        {"returns 2", [] { return 2; }, 2, ""},
        {"std::exception", []() -> int { throw std::runtime_error("no pseudo-terminal"); },
         kExitFailure, "prog: no pseudo-terminal\n"},
        {"message over lines", []() -> int { throw std::runtime_error("first\nsecond\r\nthird"); },
         kExitFailure, "prog: first second  third\n"},
        {"not a std::exception", []() -> int { throw 42; }, kExitFailure,
         "prog: unexpected failure of unknown kind\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        EXPECT_EQ(runGuarded("prog", c.body, err), c.status);
        EXPECT_EQ(err.str(), c.said);
    }
    EXPECT_NE(kExitFailure, 0);
}

}  // namespace
}  // namespace tessivane
