// The values the serial flags of tessivane-cli accept. A value the link would
// quietly turn into a default (a parity of "odd" used to mean none) is refused
// with the values that are accepted, so a typo never opens the port wrongly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivane::cli {

struct CheckedValue {
    std::optional<std::string> value;  // as the settings hold it
    std::string error;                 // one line, set when value is empty
};

// `flag` is one of --port, --baud, --databits, --stopbits, --parity, --flow.
// Names are matched without regard to case and given back as the settings
// spell them ("odd" -> "Odd").
CheckedValue checkSerialOption(std::string_view flag, std::string_view value);

// A program number: 1 to kProgramNumberDigits digits, not all of them 0.
bool isProgramNumber(std::string_view text);

}  // namespace tessivane::cli
