/*
 * Checks one flag's value at a time and gives back either the text to store in the settings or a
 * one-line refusal, never both. checkSerialOption picks the check by the flag's exact spelling.
 * Numbers go through boundedNumber, named choices are looked up in the setting tables, and a
 * device name is checked by length and characters. Nothing here keeps state or opens a port, so
 * the calls can come in any order.
 */
#include "cli/serial_option_values.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "cli/bounded_number.h"
#include "controller/serial_link.h"
#include "platform/shown_argument.h"
#include "protocol/ascii_case.h"
#include "protocol/program_change.h"

namespace tessivane::cli {

namespace {

// The standard Linux line rates run from 50 to 4000000 bit/s.
constexpr std::uint32_t kSlowestBaud = 50;
constexpr std::uint32_t kFastestBaud = 4000000;
// All nines: leading zeros count as digits too.
constexpr std::uint32_t kHighestProgramNumber = [] {
    std::uint32_t highest = 0;
    // Each pass appends one 9: three digits would give 9, 99, then 999.
    for (int digit = 0; digit < kProgramNumberDigits; ++digit) {
        highest = highest * 10 + 9;
    }
    return highest;
}();

// "A, B or C".
std::string listOf(std::span<const std::string_view> names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            list += i + 1 == names.size() ? " or " : ", ";
        }
        list += names[i];
    }
    return list;
}

// The result is the table's spelling, not the typed one. The names gathered on the way serve only
// the refusal, which is reached after the whole table has been passed, so its list is complete.
template <class Value, std::size_t N>
CheckedValue oneOf(std::string_view flag, std::string_view value,
                   const std::array<SettingText<Value>, N>& texts) {
    std::vector<std::string_view> names;
    for (const auto& entry : texts) {
        if (equalsIgnoringAsciiCase(entry.text, value)) {
            return {std::string(entry.text), {}};
        }
        names.push_back(entry.text);
    }
    return {std::nullopt,
            std::string(flag) + " needs " + listOf(names) + ", not " + shownArgument(value)};
}

CheckedValue baudRate(std::string_view value) {
    // The number is only tested; the text is kept as typed, so "0009600" passes with its zeros.
    // The upper bound has seven digits, so an accepted text fits the nine characters of ShortText.
    if (boundedNumber(value, kSlowestBaud, kFastestBaud)) {
        return {std::string(value), {}};
    }
    return {std::nullopt, "--baud needs a whole number from " + std::to_string(kSlowestBaud) +
                              " to " + std::to_string(kFastestBaud) + " (such as 115200), not " +
                              shownArgument(value)};
}

CheckedValue dataBits(std::string_view value) {
    // Used only in the refusal. The check goes by the two bounds, so a change to them needs this
    // list changed too.
    constexpr std::array<std::string_view, 4> kAccepted{"5", "6", "7", "8"};
    if (boundedNumber(value, kFewestDataBits, kMostDataBits)) {
        return {std::string(value), {}};
    }
    return {std::nullopt,
            "--databits needs " + listOf(kAccepted) + ", not " + shownArgument(value)};
}

// PATH_MAX counts the terminator; a name that the settings could not hold
// whole would open some other device.
CheckedValue portName(std::string_view value) {
    const bool printable = std::none_of(value.begin(), value.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and a UTF-8
        // name would be refused as control characters.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (!value.empty() && value.size() < PATH_MAX && printable) {
        return {std::string(value), {}};
    }
    return {std::nullopt, "--port needs a device name of 1 to " + std::to_string(PATH_MAX - 1) +
                              " printable characters, not " + shownArgument(value)};
}

}  // namespace

CheckedValue checkSerialOption(std::string_view flag, std::string_view value) {
    if (flag == "--port") {
        return portName(value);
    }
    if (flag == "--baud") {
        return baudRate(value);
    }
    if (flag == "--databits") {
        return dataBits(value);
    }
    if (flag == "--stopbits") {
        return oneOf(flag, value, kStopBitsTexts);
    }
    if (flag == "--parity") {
        return oneOf(flag, value, kParityTexts);
    }
    if (flag == "--flow") {
        return oneOf(flag, value, kFlowControlTexts);
    }
    return {std::nullopt, "unknown option: " + shownArgument(flag)};
}

bool isProgramNumber(std::string_view text) {
    // The lower bound of 1 is what refuses a text of zeros only.
    return boundedNumber(text, 1, kHighestProgramNumber).has_value();
}

}  // namespace tessivane::cli
