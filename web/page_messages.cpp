/*
 * Builds the hello and state messages as JSON by appending to a string. Text values go through
 * jsonString(), which escapes what JSON reserves and asks utf8SequenceLength() which bytes may
 * pass unchanged; numbers need no escaping and are written by appendNumber() or its callers'
 * punctuation around it. The hello lists the keys in the order of kKeyAreas.
 */
#include "web/page_messages.h"

#include <cstdint>
#include <cstdio>

#include "gui/invisible_switch.h"
#include "gui/panel_layout.h"
#include "protocol/key_table.h"
#include "protocol/program_change.h"
#include "protocol/screen_dump.h"

namespace tessivane {

namespace {
// The page times a hold as the panel does, which counts drawn frames.
constexpr int kHoldMs = IInvisibleSwitchControlWithHold::kHoldFrames * 1000 / kFramesPerSecond;

// The length of the UTF-8 sequence that starts `text` at `i`, or 0 when the
// bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    // Unsigned on purpose: where char is signed, bytes from 0x80 up would be negative and fail the
    // range tests.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range is narrowed for a few leads: E0 80 80 is overlong and fails
        // against 0xA0, and ED A0 80 is a surrogate and fails against 0x9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Comes before the reads below, so a sequence cut off at the end of the text is not read past
    // it.
    if (i + length > text.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Pass false for `comma` on an object's last member, since JSON allows no trailing comma.
void appendNumber(std::string& out, std::string_view name, int value, bool comma = true) {
    out += jsonString(name);
    out += ':';
    out += std::to_string(value);
    if (comma) {
        out += ',';
    }
}
}  // namespace

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                // Only one byte is skipped, so the next is tried as a new start: E2 82 41 gives
                // two replacements and then "A".
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string helloMessage() {
    std::string out = "{\"type\":\"hello\",\"version\":" + jsonString(TESSIVANE_VERSION) + ",";
    out += "\"panel\":{";
    appendNumber(out, "width", kPanelPictureRect.width());
    appendNumber(out, "height", kPanelPictureRect.height(), false);
    out += "},\"lcd\":{";
    appendNumber(out, "width", static_cast<int>(kLcdWidth));
    appendNumber(out, "height", static_cast<int>(kLcdHeight), false);
    out += "},";
    appendNumber(out, "holdMs", kHoldMs);
    appendNumber(out, "programDigits", kProgramNumberDigits);
    out += "\"keys\":[";
    bool first = true;
    for (const KeyArea& area : kKeyAreas) {
        if (!first) {
            out += ',';
        }
        first = false;
        // The name is that of the plain press, even where the area has a hold; pressIndex must
        // therefore be a valid index into kKeyTable.
        out += "{\"name\":" + jsonString(kKeyTable[area.pressIndex].name) + ",";
        appendNumber(out, "key", area.pressIndex);
        // Sent as it stands, so an area without a hold gives the page a negative number.
        appendNumber(out, "hold", area.holdIndex);
        appendNumber(out, "x", area.rect.left);
        appendNumber(out, "y", area.rect.top);
        appendNumber(out, "w", area.rect.width());
        appendNumber(out, "h", area.rect.height(), false);
        out += '}';
    }
    out += "]}";
    return out;
}

std::string stateMessage(std::string_view link, std::string_view note) {
    return "{\"type\":\"state\",\"link\":" + jsonString(link) + ",\"note\":" + jsonString(note) +
           "}";
}

}  // namespace tessivane
