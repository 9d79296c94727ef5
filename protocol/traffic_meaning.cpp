#include "protocol/traffic_meaning.h"

#include <cstdio>
#include <optional>

#include "protocol/key_table.h"
#include "protocol/messages.h"

namespace tessivane {

namespace {
constexpr std::size_t kKeyWordOffset = 5;
constexpr std::size_t kKeyWordNibbles = 8;
constexpr std::size_t kCodeOffset = 4;

// The device byte (offset 3) is left free: the log says what was sent, even
// by a sender that fills it in.
bool hasFrame(std::span<const std::uint8_t> message, std::uint8_t code) {
    return message.size() > kCodeOffset && message.front() == kSysexStart &&
           message[1] == kEventideId && message[2] == kProductByte &&
           message[kCodeOffset] == code && message.back() == kSysexEnd;
}

std::optional<std::uint32_t> keyWordOf(std::span<const std::uint8_t> message) {
    if (message.size() != kKeyMessageLength || !hasFrame(message, kKeyMessageCode)) {
        return std::nullopt;
    }
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kKeyWordNibbles; ++i) {
        const std::uint8_t nibble = message[kKeyWordOffset + i];
        if (nibble > 0x0F) {
            return std::nullopt;
        }
        word = (word << 4) | nibble;
    }
    return word;
}

std::string describeKeyWord(std::uint32_t word) {
    for (const KeyInfo& key : kKeyTable) {
        if (key.index >= kFirstKeyIndex && key.word == word) {
            return "key " + std::string(key.name);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "keys 0x%08X", static_cast<unsigned>(word));
    return text;
}

std::optional<std::size_t> nextDumpStart(std::span<const std::uint8_t> bytes, std::size_t from) {
    if (from >= bytes.size()) {
        return std::nullopt;
    }
    const auto start = findFirstDumpStart(bytes.subspan(from));
    return start ? std::optional(from + *start) : std::nullopt;
}

std::string counted(const char* what, std::size_t size) {
    return std::string(what) + " of " + std::to_string(size) + " bytes";
}
}  // namespace

std::string describeSent(std::span<const std::uint8_t> message) {
    if (const auto word = keyWordOf(message)) {
        return describeKeyWord(*word);
    }
    if (message.size() == kScreenRequestLength && hasFrame(message, kScreenRequestCode)) {
        return "screen request";
    }
    return std::to_string(message.size()) + " bytes";
}

// A whole dump runs kDumpLength bytes from its start, ends in F7 and has no
// other start inside: the receivers begin afresh at a later start, so the
// bytes before it were a dump cut short. Each start is looked at once, with the one after it,
// so hostile input costs one pass.
std::vector<std::string> describeReceived(std::span<const std::uint8_t> transfer,
                                          TransferLink link) {
    std::vector<std::string> parts;
    if (transfer.empty()) {
        return parts;
    }
    if (link == TransferLink::Serial && isShortReplyLength(transfer.size())) {
        parts.push_back(counted("short reply", transfer.size()));
        return parts;
    }
    std::size_t garbageFrom = 0;
    std::optional<std::size_t> start = nextDumpStart(transfer, 0);
    while (start) {
        const std::optional<std::size_t> next = nextDumpStart(transfer, *start + 1);
        const std::size_t end = *start + kDumpLength;
        const bool whole =
            end <= transfer.size() && (!next || *next >= end) && transfer[end - 1] == kSysexEnd;
        if (whole) {
            if (*start > garbageFrom) {
                parts.push_back(counted("garbage", *start - garbageFrom));
            }
            parts.push_back(counted("dump", kDumpLength));
            garbageFrom = end;
        }
        start = next;
    }
    if (transfer.size() > garbageFrom) {
        parts.push_back(counted("garbage", transfer.size() - garbageFrom));
    }
    return parts;
}

}  // namespace tessivane
