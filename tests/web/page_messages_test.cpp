// What the page is told and what it may say: the browser's messages, hostile
// ones included, the hello and state JSON, and the screen's packing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/panel_layout.h"
#include "web/browser_message.h"
#include "web/page_messages.h"
#include "web/screen_message.h"

namespace tessivane::testing {
namespace {

using Kind = BrowserMessage::Kind;

TEST(BrowserMessage, PressesAndProgramsAreTakenAndEverythingElseRefused) {
    struct Case {
        std::string text;
        Kind kind;
        int key;
        // For a program this is the expected number, compared as text, so that "0042" keeps its
        // zeros. In other rows it is only a remark and is not compared.
        std::string number;
    };
    // The accepted forms have one lower-case word, one space and plain digits to the very end. A
    // key takes no leading zero, while a program number may have them within its eight digits. The
    // row with a NUL passes its length, 8, because the string would otherwise end before that byte
    // and become the valid "press 7".
    const Case cases[] = {
        {"press 2", Kind::Press, kProcessor, ""},
        {"press 7", Kind::Press, kProgram, ""},
        {"press 8", Kind::Press, kProgramHold, "a hold of the panel"},
        {"press 23", Kind::Press, kSoftKey4Hold, ""},
        {"press 39", Kind::Press, kEnter, ""},
        {"program 1", Kind::Program, -1, "1"},
        {"program 42", Kind::Program, -1, "42"},
        {"program 0042", Kind::Program, -1, "0042"},
        {"program 12345678", Kind::Program, -1, "12345678"},
        {"press 0", Kind::Refused, -1, ""},  // parameters without a key
        {"press 1", Kind::Refused, -1, ""},
        {"press 40", Kind::Refused, -1, ""},  // past the table
        {"press 99", Kind::Refused, -1, ""},
        {"press -1", Kind::Refused, -1, ""},
        {"press +7", Kind::Refused, -1, ""},
        {"press 07", Kind::Refused, -1, ""},
        {"press 7.0", Kind::Refused, -1, ""},
        {"press 0x7", Kind::Refused, -1, ""},
        {"press 4294967303", Kind::Refused, -1, ""},  // 7 after a 32-bit wrap
        {"press 99999999999999999999999999999999999999", Kind::Refused, -1, ""},
        {"press ", Kind::Refused, -1, ""},
        {"press", Kind::Refused, -1, ""},
        {"press  7", Kind::Refused, -1, ""},
        {"press 7 ", Kind::Refused, -1, ""},
        {"press 7\n", Kind::Refused, -1, ""},
        {"press 7 8", Kind::Refused, -1, ""},
        {"press Enter", Kind::Refused, -1, ""},
        {"Press 7", Kind::Refused, -1, ""},
        {std::string("press 7\0", 8), Kind::Refused, -1, ""},
        {"program ", Kind::Refused, -1, ""},
        {"program", Kind::Refused, -1, ""},
        {"program 123456789", Kind::Refused, -1, "nine digits"},
        {"program -5", Kind::Refused, -1, ""},
        {"program 4a", Kind::Refused, -1, ""},
        {"program 1 2", Kind::Refused, -1, ""},
        {"program ４２", Kind::Refused, -1, "full-width digits"},
        {"", Kind::Refused, -1, ""},
        {"hello", Kind::Refused, -1, ""},
        {"{\"press\":7}", Kind::Refused, -1, ""},
    };
    for (const Case& c : cases) {
        const BrowserMessage message = parseBrowserMessage(c.text);
        EXPECT_EQ(message.kind, c.kind) << "'" << c.text << "'";
        // The key and the number are compared only for the kind that uses them, so the -1 and the
        // empty text in other rows demand nothing of the parser.
        if (c.kind == Kind::Press) {
            EXPECT_EQ(message.key, c.key) << c.text;
        }
        if (c.kind == Kind::Program) {
            EXPECT_EQ(message.number, c.number) << c.text;
        }
        if (c.kind == Kind::Refused) {
            EXPECT_FALSE(message.why.empty()) << c.text;
        }
    }
}

// The panel's own table decides what is expected, so a key area added there is covered here
// without a change.
TEST(BrowserMessage, EveryKeyAndHoldOfThePanelAndNothingElseCanBePressed) {
    std::vector<int> onPanel;
    for (const KeyArea& area : kKeyAreas) {
        onPanel.push_back(area.pressIndex);
        // A negative holdIndex marks an area without a hold. Without this check -1 would join the
        // list and the loop below would expect "press -1" to be accepted.
        if (area.holdIndex >= 0) {
            onPanel.push_back(area.holdIndex);
        }
    }
    // Both ends go one step beyond the indices 0 to kParameterCount - 1, so that a bound that is
    // off by one shows up.
    for (int key = -1; key <= kParameterCount; ++key) {
        const bool expected = std::find(onPanel.begin(), onPanel.end(), key) != onPanel.end();
        const BrowserMessage message = parseBrowserMessage("press " + std::to_string(key));
        EXPECT_EQ(message.kind == Kind::Press, expected) << key;
    }
}

// Only the tail after the escape sequence is looked for, so the reason may still quote the word
// "press".
TEST(BrowserMessage, ARefusalNeverRepeatsTheMessage) {
    const std::string hostile = "press \x1b[2J0123456789abcdef";
    EXPECT_EQ(parseBrowserMessage(hostile).why.find("0123456789abcdef"), std::string::npos);
}

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"serial pts/3", "\"serial pts/3\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\r\t", "\"line\\nnext\\r\\t\""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\""},
        {"\x1b[31m", "\"\\u001b[31m\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9b",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9b\""},
        {"\xff", "\"\\ufffd\""},                                   // never UTF-8
        {"a\xc3", "\"a\\ufffd\""},                                 // cut short at the end
        {"\xc3(", "\"\\ufffd(\""},                                 // a bad continuation
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // an overlong slash
        {"\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},             // overlong in three
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonString(c.in), c.out);
    }
}

// The expected texts are raw literals, so their backslashes are characters of the message itself.
// Whole strings are compared, which also fixes the order of the fields.
TEST(PageMessages, TheStateCarriesTheLinkAndTheNoteEscaped) {
    EXPECT_EQ(stateMessage("serial pts/3", ""),
              R"({"type":"state","link":"serial pts/3","note":""})");
    EXPECT_EQ(stateMessage("serial /dev/\"x\"\xff", "no answer\n"),
              R"({"type":"state","link":"serial /dev/\"x\"\ufffd","note":"no answer\n"})");
}

TEST(PageMessages, TheHelloDescribesThePanelAndEveryKeyArea) {
    const std::string hello = helloMessage();
    // The match stops at the opening quote of the version, so a new version number does not break
    // the test.
    EXPECT_TRUE(hello.starts_with(R"({"type":"hello","version":")")) << hello;
    EXPECT_NE(hello.find(R"("panel":{"width":397,"height":334})"), std::string::npos) << hello;
    EXPECT_NE(hello.find(R"("lcd":{"width":240,"height":64})"), std::string::npos);
    EXPECT_NE(hello.find(R"("holdMs":208,"programDigits":8,)"), std::string::npos);
    for (const KeyArea& area : kKeyAreas) {
        // The entry is rebuilt from the same tables that hold the panel's keys, so this checks the
        // wording and the order of fields but not the numbers in the tables.
        const std::string entry = "{\"name\":\"" + std::string(kKeyTable[area.pressIndex].name) +
                                  "\",\"key\":" + std::to_string(area.pressIndex) +
                                  ",\"hold\":" + std::to_string(area.holdIndex) +
                                  ",\"x\":" + std::to_string(area.rect.left) +
                                  ",\"y\":" + std::to_string(area.rect.top) +
                                  ",\"w\":" + std::to_string(area.rect.width()) +
                                  ",\"h\":" + std::to_string(area.rect.height()) + "}";
        EXPECT_NE(hello.find(entry), std::string::npos) << entry;
    }
    // One entry is written out in full, so that a wrong table cannot simply agree with itself.
    EXPECT_NE(hello.find(R"({"name":"Program","key":7,"hold":8,"x":99,"y":53,"w":57,"h":31})"),
              std::string::npos);
    std::size_t names = 0;
    // Searching on from at + 1 steps past the last hit; from `at` itself the same name would be
    // found for ever.
    for (std::size_t at = hello.find("\"name\""); at != std::string::npos;
         at = hello.find("\"name\"", at + 1)) {
        ++names;
    }
    // The loop above finds each area but would not notice an extra entry; the count does.
    EXPECT_EQ(names, 31u);
    EXPECT_TRUE(hello.ends_with("}]}"));
}

// The image starts out all black, which packs as dark, so a test sets only the pixels it wants
// lit.
ScreenImage imageOf(int width, int height) {
    ScreenImage image;
    image.width = width;
    image.height = height;
    image.bitmap = Bitmap(width, height, kOpaqueBlack);
    return image;
}

// A row of 240 pixels takes 30 bytes, and the leftmost pixel of a byte is its highest bit. Pixel
// (13, 2) is in byte 2 * 30 + 1 = 61, shifted right by 7 - 5 = 2. There is no range check: x must
// stay below 240 and y below 64.
bool packedBit(const std::string& packed, int x, int y) {
    return (static_cast<unsigned char>(packed[static_cast<std::size_t>(y * 30 + x / 8)]) >>
            (7 - x % 8)) &
           1u;
}

TEST(ScreenMessage, LitPixelsAreOnesFromTheTopLeftHighestBitFirst) {
    ScreenImage image = imageOf(240, 64);
    // The points sit at the corners and on both sides of the first byte boundary, with two inside
    // the picture. They must differ from one another, since the number of ones is compared with
    // the length of this list.
    const std::vector<std::pair<int, int>> lit = {{0, 0},  {7, 0},    {8, 0},    {239, 0},
                                                  {0, 63}, {239, 63}, {100, 31}, {13, 2}};
    for (const auto& [x, y] : lit) {
        image.bitmap.at(x, y) = kOpaqueWhite;
    }
    const std::string packed = packScreenMessage(image);
    // This has to stop the test on failure, because the lines below index up to byte 63 * 30 + 29
    // = 1919.
    ASSERT_EQ(packed.size(), kScreenMessageBytes);
    // Pixels 0 and 7 are the highest and lowest bits of the first byte, 0x80 and 0x01. Pixel 8
    // opens the second byte, and pixel 239 = 29 * 8 + 7 closes the thirtieth.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x81);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(packed[29]), 0x01);
    int ones = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool expected = std::find(lit.begin(), lit.end(), std::pair{x, y}) != lit.end();
            EXPECT_EQ(packedBit(packed, x, y), expected) << x << "," << y;
            ones += packedBit(packed, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(ones, static_cast<int>(lit.size()));
}

TEST(ScreenMessage, AnOddSizedImageIsCutOrPaddedDark) {
    ScreenImage small = imageOf(10, 2);
    small.bitmap.pixels.assign(small.bitmap.pixels.size(), kOpaqueWhite);
    const std::string packed = packScreenMessage(small);
    ASSERT_EQ(packed.size(), kScreenMessageBytes);
    // The last pixel of the small image is lit, and its neighbours to the right and below are
    // dark. Row 1 must start at byte 30 whatever the image's own width.
    EXPECT_TRUE(packedBit(packed, 9, 1));
    EXPECT_FALSE(packedBit(packed, 10, 1));
    EXPECT_FALSE(packedBit(packed, 0, 2));

    ScreenImage large = imageOf(300, 80);
    large.bitmap.pixels.assign(large.bitmap.pixels.size(), kOpaqueWhite);
    // The message keeps its fixed size: the columns from 240 and the rows from 64 on are dropped.
    EXPECT_EQ(packScreenMessage(large), std::string(kScreenMessageBytes, '\xff'));

    // An image that was never filled in still gives a message of full length, all dark, not an
    // empty one.
    EXPECT_EQ(packScreenMessage(ScreenImage{}), std::string(kScreenMessageBytes, '\0'));
}

}  // namespace
}  // namespace tessivane::testing
