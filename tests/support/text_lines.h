// A text as its lines, without their line ends: what a test compares a
// program's output or a file with.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tessivane::testing {

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tessivane::testing
