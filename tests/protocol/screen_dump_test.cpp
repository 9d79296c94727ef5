/*
 * Checks the screen dump both ways: buildScreenDump frames a bitmap as SysEx, and the header and
 * payload decoders read it back. The decoders take a pointer to the bytes after the start
 * sequence, so the tests reach them through payloadOf. Odd input is made by overwriting bytes of a
 * built dump or by giving the bitmap false dimensions before building.
 */
#include "protocol/screen_dump.h"

#include <gtest/gtest.h>

#include "protocol/messages.h"

namespace tessivane {
namespace {

MonoBitmap lcd(std::uint8_t fill) {
    return MonoBitmap{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes, fill)};
}

const std::uint8_t* payloadOf(const std::vector<std::uint8_t>& dump) {
    return dump.data() + kDumpStartBytes;
}

TEST(ScreenDump, BuiltDumpHasTheUnitsFrame) {
    const auto dump = buildScreenDump(lcd(0));
    ASSERT_EQ(dump.size(), kDumpLength);
    EXPECT_TRUE(isDumpStart(dump, 0));
    EXPECT_EQ(dump.back(), kSysexEnd);
    // The first five bytes are the start sequence and the last is the F7. What lies between must
    // have its top bit clear, as SysEx data bytes do.
    for (std::size_t i = 5; i + 1 < dump.size(); ++i) {
        EXPECT_LT(dump[i], 0x80) << i;
    }
}

TEST(ScreenDump, DecodesHeaderAndTopLeftPixel) {
    MonoBitmap source = lcd(0x00);
    source.bytes[0] = 0x80;   // only the top-left pixel white
    // 240 pixels take 30 bytes a row, so the lowest bit of byte 29 is x 239, y 0.
    source.bytes[29] = 0x01;  // the last pixel of the first row
    const auto dump = buildScreenDump(source);
    const DumpHeader header = decodeDumpHeader(payloadOf(dump));
    EXPECT_EQ(header.width, 240u);
    EXPECT_EQ(header.height, 64u);
    EXPECT_EQ(header.size, 1920u);

    const auto decoded = decodeDumpPayload(payloadOf(dump));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->bytes, source.bytes);
    EXPECT_TRUE(decoded->isWhite(0, 0));
    EXPECT_FALSE(decoded->isWhite(1, 0));
    EXPECT_TRUE(decoded->isWhite(239, 0));
    EXPECT_FALSE(decoded->isWhite(0, 1));
}

TEST(ScreenDump, TrailingBytesDoNotMatterAndNibblePairsWrap) {
    auto dump = buildScreenDump(lcd(0xA5));
    auto changed = dump;
    // The bitmap's 1920 pairs fill bytes 29 to 3868, so these two lie between them and the closing
    // F7.
    changed[3869] = 0x0F;
    changed[3870] = 0x0F;
    changed[1] = 0x00;  // bytes 1 to 3 are not checked
    EXPECT_EQ(decodeDumpPayload(payloadOf(dump))->bytes,
              decodeDumpPayload(payloadOf(changed))->bytes);

    // A pair (a, b) stands for (a * 16 + b) modulo 256: (0x11, 0x0F) is 0x1F.
    changed[29] = 0x11;
    changed[30] = 0x0F;
    EXPECT_EQ(decodeDumpPayload(payloadOf(changed))->bytes[0], 0x1F);
}

struct HeaderCase {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t size;
    bool usable;
};

TEST(ScreenDump, HeaderRules) {
    // A usable header gives 1920 as its size, has no zero side and describes no more pixels than
    // 1920 bytes hold: 16 by 960 is exactly 15360. The product in the last case would wrap to 256
    // in 32-bit arithmetic and seem to fit.
    const HeaderCase cases[] = {
        {240, 64, 1920, true},
        {240, 64, 1919, false},
        {0, 64, 1920, false},
        {240, 0, 1920, false},
        {240, 65, 1920, false},
        {241, 60, 1920, true},
        {16, 960, 1920, true},
        {16, 961, 1920, false},
        {0xFFFFFFFF, 1, 1920, false},
        {1, 0xFFFFFFFF, 1920, false},
        {0xFFFFFFF0, 0xFFFFFFF0, 1920, false},
    };
    for (const auto& c : cases) {
        MonoBitmap bitmap = lcd(0xFF);
        bitmap.width = c.width;
        bitmap.height = c.height;
        const auto dump = buildScreenDump(bitmap, c.size);
        EXPECT_EQ(isUsableHeader(decodeDumpHeader(payloadOf(dump))), c.usable)
            << c.width << "x" << c.height << " size " << c.size;
        EXPECT_EQ(decodeDumpPayload(payloadOf(dump)).has_value(), c.usable);
    }
}

}  // namespace
}  // namespace tessivane
