/*
 * Turns one text message of a page into a BrowserMessage. The prefix picks the kind and what
 * follows must be digits; the message starts as Refused, so an early return only has to add its
 * reason. A press must also pass isPanelKey(), so a number that no key area uses stays refused.
 */
#include "web/browser_message.h"

#include "gui/panel_layout.h"
#include "protocol/program_change.h"

namespace tessivane {

namespace {
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // The loop passes an empty text, so "press " with nothing after it is refused here.
    return !text.empty();
}

// A key's number in its one spelling: no sign, no leading zero, no more
// digits than the largest key has, so nothing can overflow on the way.
std::optional<int> keyNumber(std::string_view text) {
    if (!allDigits(text) || text.size() > 2 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        // "42" gives 4, then 4 * 10 + 2 = 42; the length check above keeps the value at 99 or
        // less.
        value = value * 10 + (c - '0');
    }
    return value;
}
}  // namespace

bool isPanelKey(int key) {
    for (const KeyArea& area : kKeyAreas) {
        // A negative holdIndex means no hold; without this test a key of -1 would match it.
        if (area.pressIndex == key || (area.holdIndex >= 0 && area.holdIndex == key)) {
            return true;
        }
    }
    return false;
}

BrowserMessage parseBrowserMessage(std::string_view text) {
    constexpr std::string_view kPress = "press ";
    constexpr std::string_view kProgram = "program ";
    BrowserMessage message;
    if (text.starts_with(kPress)) {
        const std::optional<int> key = keyNumber(text.substr(kPress.size()));
        if (!key || !isPanelKey(*key)) {
            message.why = "press: not a key of the panel";
            return message;
        }
        message.kind = BrowserMessage::Kind::Press;
        message.key = *key;
        return message;
    }
    if (text.starts_with(kProgram)) {
        const std::string_view digits = text.substr(kProgram.size());
        if (!allDigits(digits) || digits.size() > static_cast<std::size_t>(kProgramNumberDigits)) {
            message.why = "program: not 1 to " + std::to_string(kProgramNumberDigits) + " digits";
            return message;
        }
        message.kind = BrowserMessage::Kind::Program;
        // Kept as text, so leading zeros survive: "007" does not become 7.
        message.number = std::string(digits);
        return message;
    }
    message.why = "not a message of the page";
    return message;
}

}  // namespace tessivane
