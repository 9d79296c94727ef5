// What a page may ask: "press N" for a key of the panel's key areas, or
// "program DIGITS" for a program change. Anything else is refused with a
// reason for the trace, which never repeats the message itself.
#pragma once

#include <string>
#include <string_view>

namespace tessivane {

struct BrowserMessage {
    enum class Kind { Press, Program, Refused };
    Kind kind = Kind::Refused;
    int key = -1;        // Press: a key or hold of kKeyAreas
    std::string number;  // Program: 1 to kProgramNumberDigits digits
    std::string why;     // Refused: why, in a few words
};

BrowserMessage parseBrowserMessage(std::string_view text);

// Whether `key` is what one of the panel's key areas presses, plainly or held.
bool isPanelKey(int key);

}  // namespace tessivane
