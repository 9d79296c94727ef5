// PNG coding of framework bitmaps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/plug/png_codec.h"

namespace tessivane {
namespace {

// Checks that bitmaps encoded as PNG decode to the same pixels, in memory and through a file on
// disk, and that bad input gives an empty result. The pictures come from one generator, which
// keeps each colour channel at or below the alpha by taking it modulo alpha + 1. At x = 1, y = 0
// the translucent picture has alpha 37, red 53 % 38 = 15 and blue 7.
Bitmap gradient(int width, int height, bool translucent) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = translucent ? (x * 37 + y * 11) % 256 : 255;
            // Premultiplied: no channel above the alpha.
            const std::uint32_t r = (x * 53) % (alpha + 1);
            const std::uint32_t g = (y * 29) % (alpha + 1);
            const std::uint32_t b = ((x + y) * 7) % (alpha + 1);
            bitmap.at(x, y) = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    return bitmap;
}

TEST(PngCodec, OpaqueAndTranslucentBitmapsSurviveTheRoundTrip) {
    for (bool translucent : {false, true}) {
        const Bitmap original = gradient(37, 23, translucent);
        const std::vector<std::uint8_t> bytes = encodePng(original);
        // A PNG starts with an eight-byte signature whose second byte is the letter P.
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[1], 'P');
        const std::optional<Bitmap> decoded = decodePng(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, original) << (translucent ? "translucent" : "opaque");
    }
}

TEST(PngCodec, BytesThatAreNoPngDecodeToNothing) {
    std::vector<std::uint8_t> bytes = encodePng(gradient(8, 8, false));
    EXPECT_FALSE(decodePng(std::vector<std::uint8_t>{1, 2, 3}).has_value());
    EXPECT_FALSE(decodePng(nullptr, 0).has_value());
    bytes.resize(bytes.size() / 2);  // cut inside the image data
    EXPECT_FALSE(decodePng(bytes).has_value());
    EXPECT_TRUE(encodePng(Bitmap{}).empty());
}

TEST(PngCodec, AWrittenFileHoldsTheEncodedPicture) {
    const Bitmap original = gradient(12, 5, true);
    // The process id in the name keeps test processes running at the same time from writing to one
    // another's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tessivane-png-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(writePngFile(original, path.string()));
    // A file is no folder: writing below it fails.
    EXPECT_FALSE(writePngFile(original, (path / "x.png").string()));
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    file.close();
    // Everything is in bytes by now, so the file can go before the assertions, and a failed decode
    // leaves none behind.
    std::filesystem::remove(path);
    const std::optional<Bitmap> decoded = decodePng(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, original);
}

}  // namespace
}  // namespace tessivane
