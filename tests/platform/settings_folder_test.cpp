/*
 * Checks where the settings folder lies and that it can be made on disk. The path is worked out in
 * two steps: the environment gives the application data folder, and the settings folder is
 * appended to that. The environment cases change variables of the whole process, so a scope guard
 * puts them back after each case. The creation cases work in a temporary directory that is removed
 * after each test.
 */
#include "platform/settings_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

namespace tessivane {
namespace {

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
  public:
    // The name is kept as a bare pointer, so it must outlive the guard; the literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, because the pointer from getenv may not survive the
        // setenv below.
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        // Null removes the variable, while an empty string leaves it set but empty: two different
        // cases for the code under test.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// An empty or relative XDG_CONFIG_HOME counts as unset: with "relative/config" and HOME "/home/u"
// the answer is "/home/u/.config". With neither usable there is no folder at all.
TEST(AppDataFolder, PrefersXdgConfigHomeThenHome) {
    const struct {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config"},
        {"", "/home/u", "/home/u/.config"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/u/.config"},
        {"/x/config", nullptr, "/x/config"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both guards end with the loop body, so each case starts from the original environment.
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(appDataFolder(), c.expected) << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                               << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(SettingsFolder, LiesTwoLevelsBelowAppData) {
    EXPECT_EQ(settingsFolderFor("/home/u/.config"),
              std::filesystem::path("/home/u/.config/Brindlewick/Brindlewick's Tessivane Remote"));
}

class CreateSettingsFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "folder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        appData_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(appData_); }

    std::filesystem::path appData_;
};

TEST_F(CreateSettingsFolderTest, CreatesFolderAndParent) {
    const auto folder = settingsFolderFor(appData_);
    EXPECT_TRUE(createSettingsFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A folder that already exists counts as success, so the call can be repeated.
    EXPECT_TRUE(createSettingsFolder(folder));
}

TEST_F(CreateSettingsFolderTest, FailsWhenAFileIsInTheWay) {
    // A plain file takes the name of the parent folder, so the failure comes one level above the
    // settings folder itself.
    std::ofstream(appData_ / "Brindlewick") << "not a folder";
    EXPECT_FALSE(createSettingsFolder(settingsFolderFor(appData_)));
}

}  // namespace
}  // namespace tessivane
