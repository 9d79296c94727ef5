// The default hotkeys.ini, built from the key tables so that the file and the
// if-absent logic cannot drift apart. Its wording, spacing and CR LF breaks
// match the files users already have, typing slips included, so that a fresh
// file compares equal to theirs.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/hot_key_file.h"
#include "hotkeys/virtual_key_descriptions.h"

namespace tessivane {

namespace {

// Stands between lines only, put there by joinLines, so no text in the tables carries a break of
// its own.
constexpr std::string_view kLineBreak = "\r\n";

// Nine lines from eleven literals: the fifth and the last are each two adjacent literals that the
// compiler joins. A comma lost between two others would join those as well and leave the last
// element empty, a blank line in the file.
constexpr std::array<std::string_view, 9> kHeader{
    "; This configuration file is for configuring serial communication,",
    "; and for mapping keys on your keyboard to Eventide Keys",
    ";",
    "; Notes :",
    ";     - The values in [Screens], [Navigation], or [Keypad] can be customized to any "
    "VK-Key-Code",
    ";     - If it is empty, or 0, it will not have a hotkey on the keyboad.",
    ";     - HotKeyPrefix's are key's that must be held in addition to the keys VK-Key",
    ";",
    "; VK-Code List : https://msdn.microsoft.com/en-us/library/windows/desktop/"
    "dd375731(v=vs.85).aspx",
};

struct TrailingComment {
    HotKey key;
    std::string_view text;  // everything after the value, blanks and tabs included
};

// Keys not listed here, such as Two or Processor, get a bare value. The loader reads only the
// number, so these texts have no effect on the keys.
constexpr std::array<TrailingComment, 11> kTrailingComments{{
    {HotKey::Cancel, " \t; Backspace"},
    {HotKey::Select, " \t; Enter Key"},
    {HotKey::Enter, " \t; Enter Key"},
    {HotKey::Up, "\t\t\t; Up Arrow"},
    {HotKey::Down, " \t\t; Down Arrow"},
    {HotKey::Left, "\t\t; Left Arrow"},
    {HotKey::Right, "\t\t; Right Arrow"},
    {HotKey::One, " \t\t; VK_NUMPAD01, etc..."},
    {HotKey::Minus, " \t\t; VK_OEM_MINUS"},
    {HotKey::Increase, " \t; VK_ADD - On the Numpad"},
    {HotKey::Decrease, " \t; VK_SUBTRACT - On the Numpad"},
}};

std::string_view trailingComment(HotKey key) {
    for (const TrailingComment& comment : kTrailingComments) {
        if (comment.key == key) {
            return comment.text;
        }
    }
    return {};
}

// Two upper-case digits and the terminating null fill the buffer exactly; the mask keeps a larger
// value from needing a third digit. 8 gives "08".
std::string hexByte(unsigned value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFFu);
    return digits;
}

// Codes as "0x" and two digits, as users find them in the list; no key as a
// bare 0.
std::string keyCodeText(std::int32_t code) {
    // 13 becomes "0x0D". The 0x is needed for reading the file back, since digits without it are
    // taken as decimal.
    return code == 0 ? "0" : "0x" + hexByte(static_cast<unsigned>(code));
}

std::string entry(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value);
}

std::string section(std::string_view name) {
    return "[" + std::string(name) + "]";
}

void appendVirtualKeyList(std::vector<std::string>& lines) {
    for (const VirtualKeyDescription& key : kVirtualKeyDescriptions) {
        lines.push_back("; 0x" + hexByte(key.code) + " - " + std::string(key.text));
    }
}

// Both flags are written as 1, the value the loader also falls back to when a flag is absent.
void appendModifiers(std::vector<std::string>& lines) {
    lines.push_back(section(kModifiersSection));
    lines.push_back(entry(kOnlyWhenForegroundKey, "1"));
    lines.push_back(entry(kRequirePrefixesKey, "1"));
}

void appendKeySection(std::vector<std::string>& lines, HotKeySection which) {
    lines.push_back(section(kHotKeySectionNames[static_cast<std::size_t>(which)]));
    for (std::string_view prefix : kPrefixKeyNames) {
        lines.push_back(entry(prefix, "0"));
    }
    // Filtering the whole table keeps its order within the section, so the file's order is changed
    // in kHotKeys, not here.
    for (const HotKeyInfo& info : kHotKeys) {
        if (info.section == which) {
            lines.push_back(entry(info.name, keyCodeText(info.defaultFileValue)) +
                            std::string(trailingComment(info.key)));
        }
    }
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            text += kLineBreak;
        }
        text += lines[index];
    }
    return text;
}

}  // namespace

// The parts add up to 214 lines: 9 of header, 150 codes, a blank, 3 for the modifiers, then 20
// blanks, headings and prefixes over the four sections, and 31 keys.
std::string defaultHotKeyFileText() {
    std::vector<std::string> lines(kHeader.begin(), kHeader.end());
    appendVirtualKeyList(lines);
    lines.emplace_back();
    appendModifiers(lines);
    for (std::size_t index = 0; index < kHotKeySectionCount; ++index) {
        lines.emplace_back();
        appendKeySection(lines, static_cast<HotKeySection>(index));
    }
    return joinLines(lines);
}

}  // namespace tessivane
