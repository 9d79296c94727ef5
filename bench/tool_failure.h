// How the tools that watch the program from outside give up: one line on
// stderr naming the tool and the cause, and a non-zero exit, so that
// scripts/bench.sh stops with something a person can act on rather than a
// table with a hole in it.
#pragma once

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace tessivane::bench {

class ToolFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs `body`, which returns the exit status; anything thrown ends the tool
// with "NAME: cause" and status 1.
template <class Body>
int runTool(const char* name, Body body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: an unknown failure\n", name);
    }
    return 1;
}

}  // namespace tessivane::bench
