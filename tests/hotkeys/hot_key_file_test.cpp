#include "hotkeys/hot_key_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "hot_key_expectations.h"
#include "tests/support/hostile_files.h"
#include "tests/support/unprivileged.h"

namespace tessivane {
namespace {

using testing::expectDefaultFileValues;
using testing::expectIfAbsentValues;
using testing::scramble;

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class HotKeyFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hotkeys-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = hotkeysPath(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void loadScrambled(const std::filesystem::path& path) {
        scramble(config_);
        loadHotKeyConfig(path, config_);
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
    HotKeyConfig config_;
};

TEST_F(HotKeyFileTest, FileIsNamedHotkeysIniInTheSettingsFolder) {
    EXPECT_EQ(path_, folder_ / "hotkeys.ini");
}

TEST_F(HotKeyFileTest, MissingFileIsCreatedAsTheDefaultAndLoadsItsValues) {
    createDefaultHotKeyFile(path_);
    EXPECT_EQ(readBytes(path_), readBytes(TESSIVANE_HOTKEYS_DEFAULT_FILE));
    loadScrambled(path_);
    expectDefaultFileValues(config_);
}

TEST_F(HotKeyFileTest, ExistingFileIsLeftAsItIs) {
    const std::string contents[] = {"", "[Navigation]\r\nUp=0x57\r\n", "not an ini file"};
    for (const std::string& before : contents) {
        writeBytes(path_, before);
        createDefaultHotKeyFile(path_);
        EXPECT_EQ(readBytes(path_), before);
    }
}

TEST_F(HotKeyFileTest, EmptyFileLoadsTheIfAbsentValues) {
    writeBytes(path_, "");
    createDefaultHotKeyFile(path_);
    loadScrambled(path_);
    expectIfAbsentValues(config_);
}

TEST_F(HotKeyFileTest, NothingIsWrittenWithoutAFolder) {
    writeBytes(folder_ / "plain-file", "x");
    const std::filesystem::path paths[] = {
        folder_ / "missing" / "hotkeys.ini",
        folder_ / "plain-file" / "hotkeys.ini",
    };
    for (const auto& path : paths) {
        createDefaultHotKeyFile(path);
        EXPECT_FALSE(std::filesystem::exists(path.parent_path() / "hotkeys.ini")) << path;
        loadScrambled(path);
        expectIfAbsentValues(config_);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

// A link left pointing nowhere is the user's; following it could write the
// file anywhere on the disk.
TEST_F(HotKeyFileTest, DanglingLinkIsNotFollowed) {
    const auto target = folder_ / "elsewhere.ini";
    std::filesystem::create_symlink(target, path_);
    createDefaultHotKeyFile(path_);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// What the program cannot read reads like a missing file, and stays as it
// is: the file is written only where nothing is.
TEST_F(HotKeyFileTest, UnreadableFileLoadsIfAbsentValuesAndIsNotReplaced) {
    const std::string keys = "[Keypad]\r\nFive=0x35\r\n";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"no read permission",
         [&](const auto& path) {
             writeBytes(path, keys);
             std::filesystem::permissions(path, std::filesystem::perms::none);
         }},
        {"binary garbage", [](const auto& path) { writeBytes(path, testing::binaryGarbage()); }},
        {"50 MB", [&](const auto& path) { testing::writeFiftyMegabytes(path, keys); }},
        {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }},
    };
    // Seen by the test when the load ran in a child that became nobody.
    HotKeyConfig* loaded = testing::sharedWithChild<HotKeyConfig>();
    ASSERT_NE(loaded, nullptr);
    std::filesystem::permissions(folder_, std::filesystem::perms::all);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path_);
        c.make(path_);
        const testing::FileOutline before = testing::outlineOf(path_);
        ASSERT_TRUE(testing::runWithoutPrivileges([&] {
            createDefaultHotKeyFile(path_);
            scramble(*loaded);
            loadHotKeyConfig(path_, *loaded);
        })) << "could not become nobody";
        expectIfAbsentValues(*loaded);
        EXPECT_TRUE(testing::outlineOf(path_) == before) << "the file was written";
    }
}

// Caps the size of files this process writes, with the signal that would end
// it ignored, so that writing the file fails part way as on a full disk.
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

// A cut-off file would read as the user's choice of no keys for the rest;
// without it the next start tries again.
TEST_F(HotKeyFileTest, FailedWriteLeavesNoFile) {
    {
        const FileSizeCap cap(1000);
        createDefaultHotKeyFile(path_);
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace tessivane
