// The text messages the program sends a page: the hello that describes the
// panel, and the state of the link and the mirror. Both are JSON, and both
// are valid UTF-8 whatever the port's name holds, since a browser closes a
// WebSocket over a text message that is not.
#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// {"type":"hello","version":...,"panel":...,"lcd":...,"holdMs":...,
//  "programDigits":...,"keys":[...]}: the panel's key areas with their keys'
// names, in panel pixels.
std::string helloMessage();

// {"type":"state","link":...,"note":...}; an empty note: the mirror is up to date.
std::string stateMessage(std::string_view link, std::string_view note);

// `text` as a JSON string with its quotes. Bytes that are not UTF-8 become U+FFFD.
std::string jsonString(std::string_view text);

}  // namespace tessivane
