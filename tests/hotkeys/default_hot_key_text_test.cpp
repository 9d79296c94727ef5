#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "hotkeys/hot_key_file.h"

namespace tessivane {
namespace {

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file users already have, byte for byte: editors and diff tools must see
// no difference between theirs and a fresh one.
TEST(DefaultHotKeyFileText, MatchesTheFileUsersHave) {
    const std::string expected = readBytes(TESSIVANE_HOTKEYS_DEFAULT_FILE);
    ASSERT_EQ(expected.size(), 4778u) << "fixture " << TESSIVANE_HOTKEYS_DEFAULT_FILE;
    EXPECT_EQ(defaultHotKeyFileText(), expected);
}

TEST(DefaultHotKeyFileText, HasCrLfBreaksAndNoneAfterTheLastLine) {
    const std::string text = defaultHotKeyFileText();
    std::size_t lines = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            ASSERT_LT(at + 1, text.size()) << "CR at the very end";
            EXPECT_EQ(text[at + 1], '\n') << "lone CR at byte " << at;
        } else if (text[at] == '\n') {
            EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "lone LF at byte " << at;
            ++lines;
        }
    }
    EXPECT_EQ(lines, 214u);
    EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace tessivane
