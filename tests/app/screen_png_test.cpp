// The LCD's picture as a PNG file: its name, its enlargement, and a write
// that either completes or leaves what was there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/screen_png.h"
#include "platform/plug/png_codec.h"
#include "tests/support/scratch_folder.h"

namespace tessivane {
namespace {

using testing::ScratchFolder;

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> folderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A checkerboard: every pixel differs from its neighbours, so a block that is
// shifted, cut short or blended shows at once.
Bitmap testScreen() {
    Bitmap screen(240, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 240; ++x) {
            screen.at(x, y) = (x + y) % 2 == 0 ? kOpaqueWhite : kOpaqueBlack;
        }
    }
    return screen;
}

TEST(ScreenPng, PngIsAddedOnlyToANameWithoutExtension) {
    const struct {
        const char* given;
        const char* named;
    } cases[] = {
        {"shot", "shot.png"},
        {"/home/u/shot", "/home/u/shot.png"},
        {"shot.png", "shot.png"},
        {"shot.PNG", "shot.PNG"},
        {"shot.bmp", "shot.bmp"},                      // the user's own extension stays
        {"my.pictures/shot", "my.pictures/shot.png"},  // a dot in the folder is no extension
        {".hidden", ".hidden.png"},
        {"shot.", "shot.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withPngExtension(c.given), std::filesystem::path(c.named)) << c.given;
    }
}

TEST(ScreenPng, TheFileHoldsTheScreenEnlargedPixelForPixel) {
    ScratchFolder folder;
    const Bitmap screen = testScreen();
    for (int scale : {1, 3}) {
        const auto path = folder.path() / ("screen-" + std::to_string(scale) + ".png");
        ASSERT_FALSE(saveScreenPng(screen, scale, path)) << scale;
        const auto written = decodePng(fileBytes(path));
        ASSERT_TRUE(written) << scale;
        ASSERT_EQ(written->width, 240 * scale);
        ASSERT_EQ(written->height, 64 * scale);
        for (int y = 0; y < written->height; ++y) {
            for (int x = 0; x < written->width; ++x) {
                ASSERT_EQ(written->at(x, y), screen.at(x / scale, y / scale))
                    << "scale " << scale << " at " << x << "," << y;
            }
        }
    }
}

// A failed save names its cause, leaves whatever was at the path as it was
// and no temporary beside it.
TEST(ScreenPng, AFailedSaveSaysWhyAndLeavesNothingBehind) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "a folder");
    std::ofstream(folder.path() / "a folder" / "inside") << "kept";
    const struct {
        const char* what;
        std::filesystem::path path;
        int scale;
        std::errc cause;
    } cases[] = {
        {"missing folder", folder.path() / "missing" / "shot.png", 1,
         std::errc::no_such_file_or_directory},
        {"a folder at the name", folder.path() / "a folder", 2, std::errc::is_a_directory},
        {"scale 0", folder.path() / "zero.png", 0, std::errc::invalid_argument},
        {"scale 5", folder.path() / "five.png", 5, std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveScreenPng(testScreen(), c.scale, c.path), std::make_error_code(c.cause))
            << c.what;
        EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a folder"}) << c.what;
    }
    EXPECT_EQ(folderNames(folder.path() / "a folder"), std::vector<std::string>{"inside"});
}

TEST(ScreenPng, AnOlderFileIsReplacedWhole) {
    ScratchFolder folder;
    const auto path = folder.path() / "shot.png";
    std::ofstream(path) << std::string(100000, 'x');
    ASSERT_FALSE(saveScreenPng(testScreen(), 1, path));
    EXPECT_EQ(fileBytes(path), encodePng(testScreen()));
}

}  // namespace
}  // namespace tessivane
