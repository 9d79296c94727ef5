/*
 * Parses INI text into an IniProfile, edits or queries it, and compares the outcome with exact
 * text or values. Two parameter tables drive the in-memory checks: one replays setString calls and
 * compares the whole of text(), the other asks find for a single key. The integer tests build
 * small documents the same way. The file tests share a fixture that gives each test a fresh
 * folder, where load and save meet missing, blocked and linked paths.
 */
#include "platform/ini_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessivane {
namespace {

// One setString call. The members stand in the order of its arguments, since the edit test unpacks
// them by position.
struct Assignment {
    std::string section;
    std::string key;
    std::string value;
};

struct EditCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique
    // there and hold only letters, digits and underscores.
    const char* name;
    std::string before;
    std::vector<Assignment> assignments;
    // The whole document, line ends included, so a change to a line that no assignment names fails
    // the case too.
    std::string after;
};

class IniEditTest : public ::testing::TestWithParam<EditCase> {};

// The assignments run in order on one document, so a later one builds on what an earlier one left:
// "newer" lands after "new" in the case that adds two keys.
TEST_P(IniEditTest, EditsKeepTheLayout) {
    IniProfile profile = IniProfile::parse(GetParam().before);
    for (const auto& [section, key, value] : GetParam().assignments) {
        profile.setString(section, key, value);
    }
    EXPECT_EQ(profile.text(), GetParam().after);
}

// A replaced entry is written without blanks around the equals sign: "y = 2" set to 8 becomes
// "y=8", while x in [b] stays 3 because only [a] was named. Line ends come out as LF even on lines
// that were not set.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditTest,
    ::testing::Values(
        EditCase{"ReplacesInPlaceAndKeepsUnknownLines",
                 "; comment\n[a]\nx=1\nnot an entry\ny = 2\n\n[b]\nx=3\n",
                 {{"a", "x", "9"}, {"a", "y", "8"}},
                 "; comment\n[a]\nx=9\nnot an entry\ny=8\n\n[b]\nx=3\n"},
        EditCase{"MatchesNamesWithoutCaseAndKeepsTheirSpelling",
                 "[Audio]\nDriver=1\n",
                 {{"audio", "DRIVER", "2"}},
                 "[Audio]\nDriver=2\n"},
        EditCase{"AppendsNewKeyBeforeTheBlankLineOfItsSection",
                 "[a]\nx=1\n\n[b]\nz=3\n",
                 {{"a", "new", "5"}, {"a", "newer", "6"}},
                 "[a]\nx=1\nnew=5\nnewer=6\n\n[b]\nz=3\n"},
        EditCase{"FillsAnEmptySection", "[a]\n[b]\n", {{"a", "x", "1"}}, "[a]\nx=1\n[b]\n"},
        EditCase{"AppendsNewSectionAfterOneBlankLine",
                 "[a]\nx=1\n",
                 {{"b", "y", "2"}, {"c", "z", "3"}},
                 "[a]\nx=1\n\n[b]\ny=2\n\n[c]\nz=3\n"},
        EditCase{"StartsAnEmptyDocumentWithoutBlankLine", "", {{"a", "x", "1"}}, "[a]\nx=1\n"},
        EditCase{"ReusesATrailingBlankLine",
                 "[a]\nx=1\n\n",
                 {{"b", "y", "2"}},
                 "[a]\nx=1\n\n[b]\ny=2\n"},
        EditCase{
            "WritesCrLfInputWithLf", "[a]\r\nx=1\r\nq=0\r\n", {{"a", "x", "2"}}, "[a]\nx=2\nq=0\n"},
        EditCase{"AddsAMissingFinalLineEnd", "[a]\nx=1", {}, "[a]\nx=1\n"},
        EditCase{
            "IgnoresKeysBeforeTheFirstSection", "x=1\n[a]\n", {{"a", "x", "2"}}, "x=1\n[a]\nx=2\n"},
        EditCase{"IgnoresCommentedKeys", "[a]\n;x=1\n", {{"a", "x", "2"}}, "[a]\n;x=1\nx=2\n"},
        EditCase{"CutsAValueAtItsLineBreak", "", {{"a", "x", "1\n[b]\ny=2"}}, "[a]\nx=1\n"},
        // Editors that save UTF-8 with a byte-order mark put it before the
        // first section, which must neither be lost nor appended again.
        EditCase{"KeepsAByteOrderMarkBeforeItsFirstSection",
                 "\xEF\xBB\xBF[communication]\r\nmode=NONE\r\n\r\n[audio]\r\ndriver=0\r\n",
                 {{"communication", "mode", "SERIAL"}, {"communication", "delay", "100"}},
                 "\xEF\xBB\xBF[communication]\nmode=SERIAL\ndelay=100\n\n[audio]\ndriver=0\n"},
        EditCase{"StartsAFileOfOnlyAByteOrderMarkRightAfterIt",
                 "\xEF\xBB\xBF",
                 {{"a", "x", "1"}},
                 "\xEF\xBB\xBF[a]\nx=1\n"},
        EditCase{"ReadsAMarkPastTheStartAsText",
                 "[a]\n\xEF\xBB\xBF[b]\n",
                 {{"b", "x", "1"}},
                 "[a]\n\xEF\xBB\xBF[b]\n\n[b]\nx=1\n"}),
    [](const auto& info) { return info.param.name; });

struct LookupCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    // nullopt means the key was not found, which differs from an empty string: "x=" is present
    // with an empty value.
    std::optional<std::string> value;
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupTest, FindsTheValue) {
    const IniProfile profile = IniProfile::parse(GetParam().text);
    EXPECT_EQ(profile.find(GetParam().section, GetParam().key), GetParam().value);
}

// The first equals sign splits the line, so "x=1=2" gives "1=2". Blanks are cut at both ends of a
// name or value but kept inside it, as in "v w".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookupTest,
    ::testing::Values(
        LookupCase{"CaseInsensitive", "[Serial]\nPort=COM1\n", "SERIAL", "port", "COM1"},
        LookupCase{"TrimsNamesAndValues", " [ a ] \n\t x \t=  v w \t\n", "a", "x", "v w"},
        LookupCase{"KeepsQuotes", "[a]\nx=\"q\"\n", "a", "x", "\"q\""},
        LookupCase{"EmptyValueIsPresent", "[a]\nx=\n", "a", "x", ""},
        LookupCase{"ValueMayHoldEquals", "[a]\nx=1=2\n", "a", "x", "1=2"},
        LookupCase{"FirstOfTwoKeys", "[a]\nx=1\nx=2\n", "a", "x", "1"},
        LookupCase{"OtherSectionDoesNotMatch", "[a]\nx=1\n[b]\n", "b", "x", std::nullopt},
        LookupCase{"PrefixIsNoMatch", "[ab]\nxy=1\n", "a", "x", std::nullopt},
        LookupCase{"CrLf", "[a]\r\nx=1\r\n", "a", "x", "1"},
        LookupCase{"AfterAByteOrderMark", "\xEF\xBB\xBF[a]\r\nx=1\r\n", "a", "x", "1"},
        // A CR left on the value would be read as the line's break once the
        // line is written back, so the value would change by being saved.
        LookupCase{"CrCrLfEndsTheLineBeforeAnyCr", "[a]\r\nx=Odd\r\r\n", "a", "x", "Odd"}),
    [](const auto& info) { return info.param.name; });

// Reading stops at the first character that does not fit, so "12abc" gives 12, and a value without
// digits gives 0. Larger numbers wrap to 32 bits: 4294967291 is 2^32 - 5 and comes out as -5,
// 2147483648 is 2^31 and comes out as INT_MIN.
TEST(IniGetInt, ParsesLikeTheProfileIntegerReader) {
    const struct {
        const char* value;
        std::int32_t expected;
    } cases[] = {
        {"12abc", 12},
        {" -3", -3},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0x1B", 27},
        {"0X1b", 27},
        {"0x08 \t; Backspace", 8},
        {"-0x10", -16},
        {"007", 7},
        {"65537", 65537},
        {"4294967291", -5},
        {"2147483648", INT_MIN},
        {"4294967296", 0},
    };
    for (const auto& c : cases) {
        const IniProfile profile = IniProfile::parse(std::string("[a]\nx=") + c.value + "\n");
        // The default 42 is no expected result, so a present but unreadable value that fell back
        // to it, rather than giving 0, would show.
        EXPECT_EQ(profile.getInt("a", "x", 42), c.expected) << '"' << c.value << '"';
    }
}

TEST(IniGetInt, MissingKeyGivesTheDefault) {
    const IniProfile profile = IniProfile::parse("[a]\nx=1\n");
    EXPECT_EQ(profile.getInt("a", "y", 42), 42);
    EXPECT_EQ(profile.getInt("b", "x", -42), -42);
    EXPECT_EQ(profile.getString("a", "y", "fallback"), "fallback");
    EXPECT_EQ(profile.getString("a", "x", "fallback"), "1");
}

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters in place, so it needs a writable
        // buffer, and pattern holds the real folder afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "ini-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Only the name is set: nothing exists there until a test makes it, which the missing-file
        // test relies on.
        path_ = folder_ / "settings.ini";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void writeRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string readRaw() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The order of a directory listing is unspecified, so comparing the result with a fixed list
    // holds only while one entry is expected.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

TEST_F(IniFileTest, MissingFileLoadsAsEmptyDocument) {
    const auto profile = IniProfile::load(path_);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->text(), "");
}

// Each thing in the file's place that must not load, with the reason given.
// A FIFO would block a plain open until a writer came.
TEST_F(IniFileTest, UnreadableFileDoesNotLoadAndSaysWhy) {
    const struct {
        const char* name;
        void (*make)(const std::filesystem::path&);
        std::errc reason;
    } cases[] = {
        {"directory", [](const auto& path) { std::filesystem::create_directory(path); },
         std::errc::is_a_directory},
        {"fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         std::errc::invalid_argument},
        {"over the size bound",
         [](const auto& path) {
             // Creates the empty file that resize_file needs. The braces matter: with parentheses
             // the line would declare a variable named path instead.
             std::ofstream{path};
             std::filesystem::resize_file(path, kLongestProfileBytes + 1);
         },
         std::errc::file_too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path_);
        c.make(path_);
        // New for each round, so a reason left by an earlier case cannot pass for this one.
        std::error_code error;
        EXPECT_FALSE(IniProfile::load(path_, &error).has_value());
        EXPECT_EQ(error, c.reason);
    }
    std::filesystem::remove_all(path_);
    writeRaw("[a]\nb=" + std::string(kLongestProfileBytes - 8, 'x') + "\n");
    EXPECT_TRUE(IniProfile::load(path_).has_value()) << "a file at the bound still loads";
}

// The folder listing at the end shows that a successful save leaves no helper file beside the
// target.
TEST_F(IniFileTest, SaveReplacesTheFileAndLeavesNothingElse) {
    writeRaw("[a]\r\nx=1\r\n; note\r\n");
    auto profile = IniProfile::load(path_);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->getString("a", "x", ""), "1");
    profile->setString("b", "y", "2");
    ASSERT_TRUE(profile->save(path_));
    EXPECT_EQ(readRaw(), "[a]\nx=1\n; note\n\n[b]\ny=2\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.ini"});
}

// Access for the owner alone is narrower than what a new file gets under the usual umask, so a
// save that made a new file without carrying the mode over would fail here.
TEST_F(IniFileTest, SaveKeepsThePermissionsOfTheOldFile) {
    writeRaw("[a]\n");
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(IniProfile::parse("[a]\nx=1\n").save(path_));
    EXPECT_EQ(std::filesystem::status(path_).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(IniFileTest, SaveWritesThroughASymbolicLink) {
    const auto real = folder_ / "real.ini";
    std::ofstream(real) << "[a]\n";
    std::filesystem::create_symlink(real, path_);
    ASSERT_TRUE(IniProfile::parse("[a]\nx=1\n").save(path_));
    // A save that replaced the link with a regular file would still give the right text through
    // path_, so the link itself is checked as well.
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(readRaw(), "[a]\nx=1\n");
}

TEST_F(IniFileTest, FailedSaveReportsFalseAndKeepsTheOldFile) {
    EXPECT_FALSE(IniProfile::parse("[a]\n").save(folder_ / "missing" / "settings.ini"));

    // A folder in the file's place cannot be replaced by a file.
    std::filesystem::create_directory(path_);
    // An entry inside keeps the folder from being removed as an empty one or replaced by a rename.
    std::ofstream(path_ / "inside") << "kept";
    EXPECT_FALSE(IniProfile::parse("[a]\n").save(path_));
    EXPECT_TRUE(std::filesystem::is_regular_file(path_ / "inside"));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.ini"});
}

}  // namespace
}  // namespace tessivane
