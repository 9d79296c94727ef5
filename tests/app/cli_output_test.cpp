// What tessivane-cli prints of the unit: its screen as text, and the
// controller's messages in the command line's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ascii_screen.h"
#include "cli/braille_screen.h"
#include "cli/cli_wording.h"
#include "controller/serial_link.h"
#include "controller/sysex_receiver.h"
#include "controller/user_messages.h"
#include "platform/bitmap.h"

namespace tessivane::cli {
namespace {

struct Pixel {
    int x;
    int y;
};

Bitmap screenWith(int width, int height, const std::vector<Pixel>& lit) {
    Bitmap image(width, height, kOpaqueBlack);
    for (const Pixel& p : lit) {
        image.at(p.x, p.y) = kOpaqueWhite;
    }
    return image;
}

// The text's lines, each cut into its characters of UTF-8.
std::vector<std::vector<std::string>> cellsOf(const std::string& text) {
    std::vector<std::vector<std::string>> lines(1);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        lines.back().push_back(text.substr(i, length));
        i += length;
    }
    EXPECT_TRUE(lines.back().empty()) << "the last line has no line break";
    lines.pop_back();
    return lines;
}

constexpr const char* kBlank = "\u2800";

// Each 2x4 block is one braille pattern, its dots numbered down the left
// column 1, 2, 3, down the right 4, 5, 6, and along the bottom 7, 8. The
// patterns below are worked out from that numbering by hand.
TEST(BrailleScreen, EachBlockOfTheLcdIsItsBraillePattern) {
    const struct {
        int column;
        int line;
        std::vector<Pixel> lit;  // within the block: x 0-1, y 0-3
        const char* pattern;
    } blocks[] = {
        {0, 0, {{0, 0}}, "\u2801"},                   // dot 1
        {1, 0, {{0, 1}}, "\u2802"},                   // dot 2
        {2, 0, {{0, 2}}, "\u2804"},                   // dot 3
        {3, 0, {{1, 0}}, "\u2808"},                   // dot 4
        {4, 0, {{1, 1}}, "\u2810"},                   // dot 5
        {5, 0, {{1, 2}}, "\u2820"},                   // dot 6
        {6, 0, {{0, 3}}, "\u2840"},                   // dot 7
        {7, 0, {{1, 3}}, "\u2880"},                   // dot 8
        {60, 8, {{0, 0}, {0, 1}, {0, 2}}, "\u2807"},  // the left column less dot 7
        {61, 8, {{1, 1}, {1, 2}, {0, 3}}, "\u2870"},  // dots 5, 6, 7
        {
            100,
            3,
            {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}},
            "\u28ff",
        },
        {119, 0, {{1, 0}}, "\u2808"},   // the top right corner of the LCD
        {0, 15, {{0, 3}}, "\u2840"},    // the bottom left
        {119, 15, {{1, 3}}, "\u2880"},  // the bottom right
    };
    std::vector<Pixel> lit;
    for (const auto& block : blocks) {
        for (const Pixel& p : block.lit) {
            lit.push_back({block.column * 2 + p.x, block.line * 4 + p.y});
        }
    }
    const auto lines = cellsOf(brailleScreen(screenWith(240, 64, lit)));

    ASSERT_EQ(lines.size(), 16u);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), 120u);
    }
    std::vector<std::vector<std::string>> expected(16, std::vector<std::string>(120, kBlank));
    for (const auto& block : blocks) {
        expected[block.line][block.column] = block.pattern;
    }
    for (int line = 0; line < 16; ++line) {
        for (int column = 0; column < 120; ++column) {
            EXPECT_EQ(lines[line][column], expected[line][column])
                << "line " << line << ", column " << column;
        }
    }
}

// A picture whose sides are not whole blocks still gets a character for its
// last, partial block, drawn with the pixels it has.
TEST(BrailleScreen, APartialBlockAtTheEdgeIsDrawnWithWhatItCovers) {
    const auto lines = cellsOf(brailleScreen(screenWith(3, 5, {{2, 0}, {2, 4}, {1, 4}})));
    const std::vector<std::vector<std::string>> expected = {
        {kBlank, "\u2801"},
        {"\u2808", "\u2801"},
    };
    EXPECT_EQ(lines, expected);
}

// --ascii draws two pixel rows per line in half blocks, as it always has.
TEST(AsciiScreen, TwoPixelRowsMakeOneLineOfHalfBlocks) {
    const auto lines =
        cellsOf(asciiScreen(screenWith(240, 64, {{0, 0}, {1, 1}, {2, 0}, {2, 1}, {239, 63}})));
    ASSERT_EQ(lines.size(), 32u);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), 240u);
    }
    EXPECT_EQ(lines[0][0], "\u2580");
    EXPECT_EQ(lines[0][1], "\u2584");
    EXPECT_EQ(lines[0][2], "\u2588");
    EXPECT_EQ(lines[0][3], " ");
    EXPECT_EQ(lines[31][239], "\u2584");
    EXPECT_EQ(lines[31][238], " ");
}

// The window's texts that say to click are said as a retry of the command;
// every text comes out on one line, and the others keep their words.
TEST(CliWording, MessagesNeverPointAtTheWindow) {
    const struct {
        std::string window;
        std::string cli;
    } cases[] = {
        {kUnexpectedScreenData, "Unexpected screen data, run the command again to retry"},
        {kUnexpectedDataError, "Unexpected data error, run the command again to retry"},
        {kSomethingBadHappened, kSomethingBadHappened},
        {kProblemCommunicating, kProblemCommunicating},
        {kErrorSendingScreenRequest, kErrorSendingScreenRequest},
        {kUnexpectedMidiDataError, kUnexpectedMidiDataError},
        {kErrorInitializingSerial, kErrorInitializingSerial},
        {std::string(kFailedToOpenSerialPort) + "\npts/9 does not exist",
         std::string(kFailedToOpenSerialPort) + " pts/9 does not exist"},
    };
    for (const auto& c : cases) {
        const std::string said = cliWording(c.window);
        EXPECT_EQ(said, c.cli);
        for (const char* windowWord : {"click", "window", "menu", "\n"}) {
            EXPECT_EQ(said.find(windowWord), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace tessivane::cli
