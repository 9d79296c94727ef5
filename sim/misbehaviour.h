// Ways the simulated unit can answer a screen request badly, so that the
// remote's recovery paths can be exercised against a live line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/screen_dump.h"

namespace tessivane::sim {

enum class Misbehaviour : std::uint8_t {
    Normal,
    ShortReply,         // a short SysEx message instead of a dump
    GarbageBeforeDump,  // bytes that are no F0, then a good dump
    WrongSizeField,     // a dump whose size field says 1919
    Silent,             // no answer at all
    CloseMidDump,       // half a dump, then the line drops
    TwoDumps,           // two dumps in one answer; only the second shows the real screen
    ShortThenGarbage,   // a short reply first, then garbage and a good dump in every later answer
};

inline constexpr std::size_t kDefaultShortReplyLength = 35;
inline constexpr std::size_t kDefaultGarbageLength = 100;
inline constexpr std::uint32_t kWrongSizeField = 1919;

struct MisbehaviourSettings {
    Misbehaviour mode = Misbehaviour::Normal;
    // Bytes of a short reply or of the garbage; 0 takes the mode's default.
    std::size_t length = 0;
    // Answers that misbehave before normal answers resume; negative = all of them.
    int times = -1;
};

// The mode that answer number `answered` (from 0) of a misbehaviour takes:
// a remote must recover from a short reply even when the next answer is no
// clean dump either.
Misbehaviour modeOfAnswer(Misbehaviour mode, int answered);

// Whether an answer in `mode` carries a whole, good dump of the real screen
// (the last dump of the answer, where there are two).
bool carriesWholeDump(Misbehaviour mode);

// What goes back on the line for one request.
struct UnitReply {
    std::vector<std::uint8_t> bytes;
    bool hangUp = false;  // the line drops once `bytes` have been sent
};

// The answer to a screen request while `mode` is in force, `screen` being what
// the unit shows. ShortThenGarbage answers as its first answer does, so a
// unit takes modeOfAnswer() first; its N is the length of the short reply and
// of the garbage alike.
UnitReply answerScreenRequest(Misbehaviour mode, std::size_t length, const MonoBitmap& screen);

// "normal", "short", "garbage", "wrong-size", "silent", "close-mid-dump",
// "two-dumps", "short-then-garbage" (the enumerator names work too, in any
// case), optionally followed by ":N" for the length. Nothing for unknown text.
std::optional<MisbehaviourSettings> parseMisbehaviour(std::string_view text);

std::string_view misbehaviourName(Misbehaviour mode);

}  // namespace tessivane::sim
