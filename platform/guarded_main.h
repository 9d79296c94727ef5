// What every program of ours does with a failure that reaches main: one line
// on stderr and a failing exit status. Ending "quietly" with 0 would tell a
// script or a service manager that all went well.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

namespace tessivane {

inline constexpr int kExitFailure = 1;

// Runs `body` and returns its status; an exception escaping it is written to
// `err` as "PROGRAM: what it says", on one line, and gives kExitFailure.
int runGuarded(std::string_view program, const std::function<int()>& body, std::ostream& err);

}  // namespace tessivane
