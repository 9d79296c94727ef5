// settings.ini's [webremote] as the web remote takes it: the mode the server
// is given for each spelling the store keeps, and the secret made when the
// web remote is on without one.
#include "web/web_remote_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "settings/settings_store.h"
#include "tests/support/scratch_folder.h"
#include "web/web_token.h"

namespace tessivane {
namespace {

AppSettings settingsFromFile(const std::string& text) {
    testing::ScratchFolder folder;
    const auto path = folder.path() / "settings.ini";
    std::ofstream(path) << text;
    AppSettings settings;
    readSettingsFile(settings, path);
    return settings;
}

// The store and the server each know the modes' names; whatever the store
// takes from the file, the server serves as the same mode.
TEST(WebRemoteSettingsTest, EveryModeTheStoreTakesIsServedAsThatMode) {
    struct Case {
        const char* stored;
        WebRemoteMode served;
    };
    const Case cases[] = {
        {"off", WebRemoteMode::Off},
        {"local", WebRemoteMode::ThisComputer},
        {"LOCAL", WebRemoteMode::ThisComputer},
        {"network", WebRemoteMode::LocalNetwork},
        {"Network", WebRemoteMode::LocalNetwork},
        {"public", WebRemoteMode::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const AppSettings settings =
            settingsFromFile(std::string("[webremote]\nmode=") + c.stored + "\nport=9000\n");
        const WebRemoteConfig config = webRemoteConfigOf(settings);
        EXPECT_EQ(config.mode, c.served);
        EXPECT_EQ(webRemoteModeFromName(settings.webRemoteMode.view()), c.served)
            << "held in a form the server reads";
        EXPECT_EQ(config.port, 9000);
    }
}

TEST(WebRemoteSettingsTest, ASecretIsMadeOnlyWhenTheWebRemoteIsOnWithoutOne) {
    const std::string kept = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* mode;
        std::string token;
        bool made;
    };
    const Case cases[] = {
        {"off", "", false},
        {"local", "", true},
        {"network", "", true},
        {"local", kept, false},
        {"network", kept, false},
        {"network", "0123456789ABCDEF0123456789ABCDEF", true},  // not one of ours
        {"off", "not a token", false},                          // kept until the web remote is on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.token);
        AppSettings settings;
        settings.webRemoteMode = c.mode;
        settings.webRemoteToken = c.token;
        EXPECT_EQ(ensureWebToken(settings), c.made);
        if (c.made) {
            EXPECT_TRUE(isWebToken(settings.webRemoteToken.view()))
                << settings.webRemoteToken.str();
            EXPECT_EQ(webRemoteConfigOf(settings).token, settings.webRemoteToken.str());
        } else {
            EXPECT_EQ(settings.webRemoteToken, c.token);
        }
    }
    AppSettings first;
    first.webRemoteMode = "local";
    AppSettings second = first;
    ensureWebToken(first);
    ensureWebToken(second);
    EXPECT_NE(first.webRemoteToken.str(), second.webRemoteToken.str());
}

// A token copied wrong into the file reads as none; once the web remote is
// on, a new one replaces it there.
TEST(WebRemoteSettingsTest, ARefusedTokenInTheFileIsReplacedWhenTheWebRemoteIsOn) {
    testing::ScratchFolder folder;
    const auto path = folder.path() / "settings.ini";
    std::ofstream(path) << "[webremote]\nmode=local\ntoken=0123456789abcdef0123456789abcde\n";
    AppSettings settings;
    readSettingsFile(settings, path);
    EXPECT_EQ(settings.webRemoteToken, "");
    ASSERT_TRUE(ensureWebToken(settings));
    ASSERT_TRUE(writeSettingsFile(settings, path));
    AppSettings again;
    readSettingsFile(again, path);
    EXPECT_EQ(again.webRemoteToken, settings.webRemoteToken.view());
    EXPECT_FALSE(ensureWebToken(again)) << "the next start keeps it";
}

}  // namespace
}  // namespace tessivane
