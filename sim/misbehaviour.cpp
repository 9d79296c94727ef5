/*
 * Builds the bytes that go back for one screen request, good or bad, and translates between modes
 * and their text names. A caller counts its answers and passes the mode in force through
 * modeOfAnswer; the result goes to answerScreenRequest, which puts together a dump, filler bytes
 * or both. Parsing and naming read the same table, so a new mode needs a row there to be reachable
 * from text. No state is kept between calls.
 */
#include "sim/misbehaviour.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "protocol/messages.h"
#include "sim/lcd_canvas.h"

namespace tessivane::sim {

namespace {

// Bounds the buffer a typed length can ask for: "short:100000" is accepted, "short:100001" is
// refused.
constexpr std::size_t kLongestLength = 100000;
// The corner that the first of two dumps shows inverted, so a reader can tell them apart.
constexpr int kMarkedCornerWidth = 24;
constexpr int kMarkedCornerHeight = 12;

struct ModeName {
    Misbehaviour mode;
    std::string_view name;
    std::string_view longName;
};
constexpr ModeName kModeNames[] = {
    {Misbehaviour::Normal, "normal", "Normal"},
    {Misbehaviour::ShortReply, "short", "ShortReply"},
    {Misbehaviour::GarbageBeforeDump, "garbage", "GarbageBeforeDump"},
    {Misbehaviour::WrongSizeField, "wrong-size", "WrongSizeField"},
    {Misbehaviour::Silent, "silent", "Silent"},
    {Misbehaviour::CloseMidDump, "close-mid-dump", "CloseMidDump"},
    {Misbehaviour::TwoDumps, "two-dumps", "TwoDumps"},
    {Misbehaviour::ShortThenGarbage, "short-then-garbage", "ShortThenGarbage"},
};

// Looks like a message of the unit's own but is no dump: its code byte is not 17.
std::vector<std::uint8_t> shortSysex(std::size_t length) {
    // A length under 5 cuts this head off, and the end byte then replaces the last byte kept:
    // length 3 gives start, maker id, end.
    constexpr std::uint8_t kHead[] = {kSysexStart, kEventideId, kProductByte, 0x00, 0x02};
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The mask keeps the filler at 0F or below, so no filler byte can end the message early or
        // start another.
        bytes[i] = i < std::size(kHead) ? kHead[i] : static_cast<std::uint8_t>(i & 0x0F);
    }
    // With one byte there is no room for an end, so length 1 stays a lone start byte; the test
    // also keeps back() off an empty vector.
    if (length >= 2) {
        bytes.back() = kSysexEnd;
    }
    return bytes;
}

// Data bytes only (below 80), so none of them can be taken for a dump's F0.
std::vector<std::uint8_t> garbage(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Gives 11, 48, 85, 122, 31 and so on. As 37 is odd, 128 different values pass before the
        // pattern repeats.
        bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0x7F);
    }
    return bytes;
}

// The marked copy goes first and the true screen last, so a reader that stops at the first dump
// shows the inverted corner.
std::vector<std::uint8_t> twoDumps(const MonoBitmap& screen) {
    MonoBitmap marked = screen;
    invertRect(marked, 0, 0, kMarkedCornerWidth, kMarkedCornerHeight);
    std::vector<std::uint8_t> bytes = buildScreenDump(marked);
    const std::vector<std::uint8_t> second = buildScreenDump(screen);
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

std::string normalised(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '-' && c != '_') {
            // The cast matters: tolower is undefined for a negative char, which typed non-ASCII
            // text can produce.
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

std::optional<std::size_t> parseLength(std::string_view text) {
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The end check refuses trailing text such as "35x". Zero is refused because a stored length
    // of 0 means the mode's default.
    if (error != std::errc{} || end != text.data() + text.size() || length == 0 ||
        length > kLongestLength) {
        return std::nullopt;
    }
    return length;
}

}  // namespace

Misbehaviour modeOfAnswer(Misbehaviour mode, int answered) {
    if (mode != Misbehaviour::ShortThenGarbage) {
        return mode;
    }
    // Only answer 0 is short; answers 1, 2 and later bring garbage followed by a good dump.
    return answered == 0 ? Misbehaviour::ShortReply : Misbehaviour::GarbageBeforeDump;
}

// ShortThenGarbage yields false here although its later answers do carry a dump, so resolve it
// with modeOfAnswer before asking.
bool carriesWholeDump(Misbehaviour mode) {
    return mode == Misbehaviour::Normal || mode == Misbehaviour::GarbageBeforeDump ||
           mode == Misbehaviour::TwoDumps;
}

UnitReply answerScreenRequest(Misbehaviour mode, std::size_t length, const MonoBitmap& screen) {
    switch (mode) {
        case Misbehaviour::ShortReply:
        case Misbehaviour::ShortThenGarbage:
            return {shortSysex(length > 0 ? length : kDefaultShortReplyLength)};
        case Misbehaviour::GarbageBeforeDump: {
            UnitReply reply{garbage(length > 0 ? length : kDefaultGarbageLength)};
            const std::vector<std::uint8_t> dump = buildScreenDump(screen);
            reply.bytes.insert(reply.bytes.end(), dump.begin(), dump.end());
            return reply;
        }
        case Misbehaviour::WrongSizeField:
            return {buildScreenDump(screen, kWrongSizeField)};
        case Misbehaviour::Silent:
            return {};
        case Misbehaviour::CloseMidDump: {
            std::vector<std::uint8_t> dump = buildScreenDump(screen);
            // Keeps the first half, so 3872 bytes become 1936 and the end byte is never sent; the
            // true flag then asks for the hang-up.
            dump.resize(dump.size() / 2);
            return {std::move(dump), true};
        }
        case Misbehaviour::TwoDumps:
            return {twoDumps(screen)};
        case Misbehaviour::Normal:
            break;
    }
    return {buildScreenDump(screen)};
}

// "short:200" gives ShortReply with length 200, while "short" alone leaves length 0 for the
// default. "short:" is refused, because a colon must be followed by a number. The field times
// keeps its default of -1.
std::optional<MisbehaviourSettings> parseMisbehaviour(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string name = normalised(text.substr(0, colon));
    const auto found =
        std::find_if(std::begin(kModeNames), std::end(kModeNames), [&](const ModeName& mode) {
            // Both sides are normalised, so "Two_Dumps", "twodumps" and "TWO-DUMPS" all match the
            // same row.
            return normalised(mode.name) == name || normalised(mode.longName) == name;
        });
    if (name.empty() || found == std::end(kModeNames)) {
        return std::nullopt;
    }
    MisbehaviourSettings settings{found->mode};
    if (colon != std::string_view::npos) {
        const auto length = parseLength(text.substr(colon + 1));
        if (!length) {
            return std::nullopt;
        }
        settings.length = *length;
    }
    return settings;
}

std::string_view misbehaviourName(Misbehaviour mode) {
    for (const ModeName& name : kModeNames) {
        if (name.mode == mode) {
            return name.name;
        }
    }
    return "unknown";
}

}  // namespace tessivane::sim
