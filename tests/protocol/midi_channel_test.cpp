#include "protocol/midi_channel.h"

#include <gtest/gtest.h>

namespace tessivane {
namespace {

struct ChannelCase {
    std::uint8_t status;
    std::uint16_t channel;
    bool passes;
};

TEST(MidiInputChannel, AllOrTheLowNibblePlusOnePasses) {
    const ChannelCase cases[] = {
        {0x94, 0, true},  {0x94, 5, true},   {0x94, 1, false}, {0x94, 4, false}, {0x90, 1, true},
        {0xBF, 16, true}, {0xBF, 15, false}, {0xFA, 11, true}, {0xFA, 1, false}, {0xC0, 17, false},
    };
    for (const ChannelCase& c : cases) {
        EXPECT_EQ(passesInputChannel(c.status, c.channel), c.passes)
            << std::hex << int{c.status} << std::dec << " channel " << c.channel;
    }
}

struct OutputCase {
    std::uint8_t status;
    std::uint16_t channel;
    std::uint8_t expected;
};

TEST(MidiOutputChannel, ChannelMessagesTakeTheSetChannelOthersStay) {
    const OutputCase cases[] = {
        {0x94, 0, 0x94},  // "all" keeps channel 5
        {0x94, 5, 0x94},  {0x92, 5, 0x94}, {0x80, 16, 0x8F}, {0xEF, 1, 0xE0},
        {0xC3, 10, 0xC9}, {0xF0, 5, 0xF0},  // system messages are not channel messages
        {0xF8, 3, 0xF8},  {0x7F, 3, 0x7F},  // a stray data byte is left alone
        {0x94, 17, 0x94},                   // no such channel: the message keeps its own
    };
    for (const OutputCase& c : cases) {
        EXPECT_EQ(statusForOutputChannel(c.status, c.channel), c.expected)
            << std::hex << int{c.status} << std::dec << " channel " << c.channel;
    }
}

}  // namespace
}  // namespace tessivane
