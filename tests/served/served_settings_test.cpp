// settings.ini as tessivane-served takes it: what it refuses, what the
// command line overrides, and the secret it saves when the file has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings_folder.h"
#include "served/served_settings.h"
#include "settings/settings_store.h"
#include "tests/support/hostile_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unprivileged.h"
#include "web/web_token.h"

namespace tessivane::served {
namespace {

namespace fs = std::filesystem;

// Follows settings.ini from disk to a web remote ready to serve. readStoredSettings gives the
// settings and their path, unservedLink rejects a unit link other than serial, chooseWebRemote
// lays the command line over the file, and ensureStoredToken takes the stored settings and the
// chosen config, making and saving a secret if there is none. The save goes to the path found by
// the read, so the read comes first. A failed step yields a refusal, a line of text with an exit
// status: kExitCannot for a failed read or save, kExitRefused for settings that are not served.
ServedOptions localOverride() {
    ServedOptions options;
    options.mode = WebRemoteMode::ThisComputer;
    return options;
}

class ServedSettingsTest : public ::testing::Test {
  protected:
    fs::path settingsFile() const { return settingsFolderFor(scratch_.path()) / kSettingsFileName; }
    void writeFile(const std::string& text) {
        fs::create_directories(settingsFile().parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the code under test reads it.
        std::ofstream(settingsFile()) << text;
    }
    std::string fileText() const {
        std::ifstream in(settingsFile());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reports a refusal as a failure but goes on with default settings, so the caller never gets
    // an empty optional. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    StoredSettings readBack() const {
        SettingsRead read = readStoredSettings(scratch_.path());
        EXPECT_TRUE(read.stored) << read.refusal.line;
        return read.stored.value_or(StoredSettings{});
    }

    testing::ScratchFolder scratch_{"served-settings"};
};

TEST_F(ServedSettingsTest, WithoutAConfigurationFolderNothingIsRead) {
    const SettingsRead read = readStoredSettings(std::nullopt);
    EXPECT_FALSE(read.stored);
    EXPECT_EQ(read.refusal.status, kExitCannot);
    EXPECT_EQ(read.refusal.line, "neither XDG_CONFIG_HOME nor HOME names a configuration folder");
}

TEST_F(ServedSettingsTest, AMissingFileReadsAsTheDefaultsAndNamesWhereItGoes) {
    // A missing file is no refusal: the read yields defaults together with the path, which a later
    // save needs.
    const StoredSettings stored = readBack();
    EXPECT_EQ(stored.path, settingsFile());
    EXPECT_TRUE(stored.settings == AppSettings{});
    EXPECT_FALSE(fs::exists(settingsFile())) << "reading makes no file";
}

TEST_F(ServedSettingsTest, TheFileGivesTheLinkAndTheWebRemote) {
    writeFile(
        "[communication]\nmode=SERIAL\n[serial]\nport=ttyUSB1\n"
        "[webremote]\nmode=network\nport=9001\ntoken=0123456789abcdef0123456789abcdef\n");
    const StoredSettings stored = readBack();
    EXPECT_EQ(stored.settings.serialPort.view(), "ttyUSB1");
    EXPECT_FALSE(unservedLink(stored.settings));
    // The options are empty, so the mode, port and token below must come from the file.
    const WebChoice choice = chooseWebRemote(stored.settings, {});
    ASSERT_TRUE(choice.config);
    EXPECT_EQ(choice.config->mode, WebRemoteMode::LocalNetwork);
    EXPECT_EQ(choice.config->port, 9001);
    EXPECT_EQ(choice.config->token, "0123456789abcdef0123456789abcdef");
}

// Each way a file can exist and not be read; the service must then neither
// run on defaults nor save a secret over it.
TEST_F(ServedSettingsTest, AFileThatCannotBeReadIsRefusedAndLeftAsItIs) {
    struct Row {
        const char* why;
        void (*make)(const fs::path&);
        const char* cause;
    };
    const Row rows[] = {
        {"a folder in its place", [](const fs::path& path) { fs::create_directories(path); },
         "(Is a directory)"},
        {"over the size limit",
         [](const fs::path& path) {
             testing::writeFiftyMegabytes(path, "[webremote]\nmode=local\n");
         },
         "(File too large)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The rows share one scratch folder, and the first leaves a folder where the second writes
        // its file, so each row clears the place before it starts.
        fs::remove_all(scratch_.path() / "Brindlewick");
        fs::create_directories(settingsFile().parent_path());
        row.make(settingsFile());
        const testing::FileOutline before = testing::outlineOf(settingsFile());
        const SettingsRead read = readStoredSettings(scratch_.path());
        EXPECT_FALSE(read.stored);
        EXPECT_EQ(read.refusal.status, kExitCannot);
        EXPECT_EQ(read.refusal.line, "cannot read " + settingsFile().string() + " " + row.cause +
                                         "; it is left as it is, and nothing is served");
        EXPECT_TRUE(testing::outlineOf(settingsFile()) == before);
    }
}

TEST_F(ServedSettingsTest, AFileWithoutReadPermissionIsRefused) {
    writeFile("[webremote]\nmode=local\n");
    fs::permissions(settingsFile(), fs::perms::none);
    // Opens each folder from the settings folder up to the scratch folder itself. Otherwise the
    // unprivileged child could be stopped at a folder, and the same "Permission denied" would say
    // nothing about the file.
    for (fs::path folder = settingsFile().parent_path(); folder != scratch_.path().parent_path();
         folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::all);
    }
    auto* refused = testing::sharedWithChild<bool>();
    ASSERT_NE(refused, nullptr);
    const fs::path base = scratch_.path();
    // Root can read a file whatever its permission bits say, so the read runs without privileges.
    // It does so in a child process, which has its own copy of ordinary variables: only the shared
    // flag carries the verdict back.
    ASSERT_TRUE(testing::runWithoutPrivileges([refused, base] {
        const SettingsRead read = readStoredSettings(base);
        *refused = !read.stored && read.refusal.status == kExitCannot &&
                   read.refusal.line.find("(Permission denied)") != std::string::npos;
    }));
    EXPECT_TRUE(*refused);
}

TEST(ServedLinkTest, ServesTheSerialLinkAlone) {
    struct Row {
        const char* mode;
        const char* refusal;  // empty: served
    };
    const Row rows[] = {
        {"SERIAL", ""},
        {"SYSEX",
         "settings.ini links the unit by MIDI ([communication] mode=SYSEX); tessivane-served "
         "serves the serial link only: set mode=SERIAL and [serial] port=DEVICE"},
        {"NONE",
         "settings.ini names no link to the unit: set [communication] mode=SERIAL and "
         "[serial] port=DEVICE"},
        // The window reads the mode exactly; so does the service.
        {"serial",
         "settings.ini names no link to the unit: set [communication] mode=SERIAL and "
         "[serial] port=DEVICE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        AppSettings settings;
        settings.mode = row.mode;
        // Here an empty optional is the good answer and a value is the refusal, the reverse of the
        // optionals in SettingsRead and WebChoice.
        const auto refused = unservedLink(settings);
        if (*row.refusal == '\0') {
            EXPECT_FALSE(refused);
        } else {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->line, row.refusal);
            EXPECT_EQ(refused->status, kExitRefused);
        }
    }
}

TEST(ServedWebChoiceTest, TheCommandLineOverridesTheFile) {
    struct Row {
        const char* why;
        const char* fileMode;
        std::optional<WebRemoteMode> optionMode;
        std::optional<std::uint16_t> optionPort;
        std::optional<WebRemoteMode> mode;  // none: refused as off
        std::uint16_t port;
    };
    const Row rows[] = {
        {"the file's mode", "local", {}, {}, WebRemoteMode::ThisComputer, 8700},
        {"the file's network", "network", {}, {}, WebRemoteMode::LocalNetwork, 8700},
        {"off in the file", "off", {}, {}, {}, 0},
        {"off stays off with a port alone", "off", {}, 9000, {}, 0},
        {"--mode over off",
         "off",
         WebRemoteMode::ThisComputer,
         {},
         WebRemoteMode::ThisComputer,
         8700},
        {"--mode over another",
         "network",
         WebRemoteMode::ThisComputer,
         {},
         WebRemoteMode::ThisComputer,
         8700},
        {"--port over the file's", "local", {}, 9000, WebRemoteMode::ThisComputer, 9000},
        {"--port 0 for tests", "local", {}, 0, WebRemoteMode::ThisComputer, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        AppSettings settings;
        settings.webRemoteMode = row.fileMode;
        // Each row starts from port 8700, so another number in the result must come from the
        // option. With --port 0 the result is 0, not 8700: a given zero overrides, and only an
        // absent option falls back to the file.
        settings.webRemotePort = 8700;
        ServedOptions options;
        options.mode = row.optionMode;
        options.port = row.optionPort;
        const WebChoice choice = chooseWebRemote(settings, options);
        if (!row.mode) {
            EXPECT_FALSE(choice.config);
            EXPECT_EQ(choice.refusal.status, kExitRefused);
            EXPECT_EQ(choice.refusal.line,
                      "the web remote is off in settings.ini; turn it on there with [webremote] "
                      "mode=local or mode=network, or start with --mode local");
            // A refused choice has no config, so the checks below would dereference an empty
            // optional.
            continue;
        }
        ASSERT_TRUE(choice.config) << choice.refusal.line;
        EXPECT_EQ(choice.config->mode, *row.mode);
        EXPECT_EQ(choice.config->port, row.port);
    }
}

TEST_F(ServedSettingsTest, AStoredTokenIsKeptAndNothingIsWritten) {
    StoredSettings stored = readBack();
    const std::string token = "00112233445566778899aabbccddeeff";
    stored.settings.webRemoteToken = token;
    WebRemoteConfig config;
    config.token = token;
    EXPECT_FALSE(ensureStoredToken(stored, config));
    EXPECT_EQ(config.token, token);
    // There was no file at the start, so even a needless save of the same token would show here as
    // a new file.
    EXPECT_FALSE(fs::exists(settingsFile()));
}

// The link must survive a restart: the secret made is the one read next time.
TEST_F(ServedSettingsTest, ANewTokenIsSavedInANewFileForTheUserAlone) {
    StoredSettings stored = readBack();
    // The defaults leave the web remote off; without the override chooseWebRemote would give no
    // config and value() would throw.
    WebRemoteConfig config = chooseWebRemote(stored.settings, localOverride()).config.value();
    ASSERT_FALSE(ensureStoredToken(stored, config));
    EXPECT_TRUE(isWebToken(config.token));
    EXPECT_EQ(stored.settings.webRemoteToken.view(), config.token);
    // The whole set of bits is compared: the file holds the link's secret, so group and others get
    // no access at all.
    EXPECT_EQ(fs::status(settingsFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // Reads the file afresh, since the settings in memory were updated along with the config and
    // would agree even if the file were wrong.
    const StoredSettings again = readBack();
    EXPECT_EQ(again.settings.webRemoteToken.view(), config.token);
    // --mode is not saved: the file still says the web remote is off.
    EXPECT_EQ(again.settings.webRemoteMode.view(), "off");
}

TEST_F(ServedSettingsTest, ANewTokenKeepsWhatElseTheFileHolds) {
    writeFile(
        "[serial]\nport=/dev/ttyUSB0\n[webremote]\nmode=local\ntoken=short\n[mine]\nkept=1\n");
    StoredSettings stored = readBack();
    WebRemoteConfig config = chooseWebRemote(stored.settings, {}).config.value();
    // The file's token=short is not a web token, so it counts as none: a new one is made and put
    // in its place.
    ASSERT_FALSE(ensureStoredToken(stored, config));
    EXPECT_TRUE(isWebToken(config.token));
    // The raw text can show what the parsed settings may not: that a section of the user's own is
    // kept, and that the old token line is gone rather than followed by a second one.
    const std::string text = fileText();
    EXPECT_NE(text.find("port=/dev/ttyUSB0"), std::string::npos) << text;
    EXPECT_NE(text.find("[mine]\nkept=1"), std::string::npos) << text;
    EXPECT_NE(text.find("token=" + config.token), std::string::npos) << text;
    EXPECT_EQ(text.find("token=short"), std::string::npos) << text;
}

TEST_F(ServedSettingsTest, ATokenThatCannotBeSavedIsRefusedAndNotUsed) {
    // A file where the settings folder's parent should be: nothing can be made below it.
    std::ofstream(scratch_.path() / "Brindlewick") << "in the way\n";
    // This read still succeeds: a path blocked higher up counts as a missing file and gives
    // defaults. Only the save, which has to make the folders, fails.
    StoredSettings stored = readBack();
    WebRemoteConfig config = chooseWebRemote(stored.settings, localOverride()).config.value();
    const auto refused = ensureStoredToken(stored, config);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, kExitCannot);
    EXPECT_EQ(refused->line, "cannot save a new link secret in " + settingsFile().string() +
                                 "; nothing is served");
    EXPECT_TRUE(config.token.empty()) << "a secret nobody can find again is no use";
}

}  // namespace
}  // namespace tessivane::served
