// Finding a port among the ones a MIDI client lists, by part of its name.
#pragma once

#include <string>
#include <vector>

namespace tessivane::testing {

// The only listed port whose name contains `part` (the JACK name "client:port").
inline std::string portNamed(const std::vector<std::string>& names, const std::string& part) {
    std::string found;
    for (const std::string& name : names) {
        if (name.find(part) != std::string::npos) {
            found = name;
        }
    }
    return found;
}

}  // namespace tessivane::testing
