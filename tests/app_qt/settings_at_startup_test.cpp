// settings.ini as start-up meets it: files a user, a crash or another program
// may leave in its place, and device paths of every length. Starting the
// program must never change what it read, nor touch what it cannot read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/remote_app.h"
#include "platform/ini_profile.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "settings/settings_store.h"
#include "sim/pty_unit_server.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"
#include "tests/support/text_lines.h"

namespace tessivane::testing {
namespace {

constexpr int kStarts = 10;
const std::string kByIdPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

std::string binaryBytes() {
    std::mt19937 random(7);
    std::string bytes(64 * 1024, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// True when every line of `before` is in `after`, in the same order: start-up
// may add the keys that were missing but must not change or drop a line.
bool keepsEveryLine(const std::string& before, const std::string& after) {
    const auto kept = linesOf(before);
    const auto now = linesOf(after);
    std::size_t next = 0;
    for (const std::string& line : now) {
        if (next < kept.size() && line == kept[next]) {
            ++next;
        }
    }
    return next == kept.size();
}

// What can be seen of a path without reading it.
struct Outline {
    std::filesystem::file_type type;
    std::filesystem::perms permissions;
    std::uintmax_t size;
    bool operator==(const Outline&) const = default;
};

Outline outlineOf(const std::filesystem::path& path) {
    const auto status = std::filesystem::symlink_status(path);
    std::error_code error;
    const auto size = std::filesystem::is_regular_file(status)
                          ? std::filesystem::file_size(path, error)
                          : std::uintmax_t{0};
    return {status.type(), status.permissions(), size};
}

struct HostileFile {
    const char* name;
    // Puts the hostile thing at the path of settings.ini.
    std::function<void(const std::filesystem::path&)> make;
    // The port start-up must read whole; unset for a file it cannot read.
    std::optional<std::string> port;
    bool needsUnprivilegedUser = false;
};

void PrintTo(const HostileFile& row, std::ostream* out) {
    *out << row.name;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::function<void(const std::filesystem::path&)> fileHolding(std::string text) {
    return [text = std::move(text)](const std::filesystem::path& path) { writeFile(path, text); };
}

std::function<void(const std::filesystem::path&)> portFile(const std::string& port) {
    return fileHolding("[serial]\nport=" + port + "\n");
}

class HostileSettingsTest : public ::testing::TestWithParam<HostileFile> {
  protected:
    std::filesystem::path settingsFile() const {
        return settingsFolderFor(configHome.path()) / "settings.ini";
    }

    ScopedConfigHome configHome;
};

TEST_P(HostileSettingsTest, TenStartsChangeNothingThatWasReadAndTouchNothingUnreadable) {
    const HostileFile& row = GetParam();
    if (row.needsUnprivilegedUser && ::geteuid() == 0) {
        GTEST_SKIP() << "runs as root, who may read any file; the settings store test "
                        "FileWithoutReadPermissionIsNeverReplaced reads it as nobody";
    }
    ASSERT_TRUE(createSettingsFolder(settingsFolderFor(configHome.path())));
    row.make(settingsFile());
    const Outline outlineBefore = outlineOf(settingsFile());
    const std::string textBefore = row.port ? fileText(settingsFile()) : std::string();

    std::string afterFirstStart;
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        std::ostringstream diagnostics;
        {
            RemoteApp app(diagnostics);
            ASSERT_TRUE(app.startWithUserSettings());
            ASSERT_NE(app.mainWindow(), nullptr);
            EXPECT_TRUE(app.mainWindow()->isVisible());
            if (row.port) {
                EXPECT_EQ(app.settings().serialPort.view(), *row.port);
            }
        }
        if (!row.port) {
            EXPECT_EQ(outlineOf(settingsFile()), outlineBefore);
            const auto lines = linesOf(diagnostics.str());
            ASSERT_EQ(lines.size(), 1u) << diagnostics.str();
            EXPECT_TRUE(lines[0].starts_with("tessivane-remote: cannot read ")) << lines[0];
            continue;
        }
        EXPECT_EQ(diagnostics.str(), "");
        const std::string text = fileText(settingsFile());
        if (start == 0) {
            afterFirstStart = text;
            EXPECT_TRUE(keepsEveryLine(IniProfile::parse(textBefore).text(), text));
        } else {
            EXPECT_TRUE(text == afterFirstStart) << "the file changed again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettingsTest,
    ::testing::Values(
        HostileFile{"Binary", fileHolding(binaryBytes()), "COM3"},
        // A megabyte both as a line nobody reads and as a value the record
        // keeps only 99 characters of.
        HostileFile{"MegabyteLines",
                    fileHolding("[serial]\nport=COM5\n; " + std::string(1 << 20, 'x') +
                                "\n[audio]\nindev=" + std::string(1 << 20, 'y') + "\n"),
                    "COM5"},
        HostileFile{"PortOf200Characters", portFile("/dev/serial/by-id/" + std::string(182, 'a')),
                    "/dev/serial/by-id/" + std::string(182, 'a')},
        HostileFile{"PortAbsolutePath", portFile("/dev/ttyUSB0"), "/dev/ttyUSB0"},
        HostileFile{"PortById", portFile(kByIdPort), kByIdPort},
        HostileFile{"DuplicateKeys",
                    fileHolding("[serial]\nport=/dev/ttyUSB0\nport=/dev/ttyUSB1\n"
                                "[global]\nontop=7\n[serial]\nport=/dev/ttyS0\n"),
                    "/dev/ttyUSB0"},
        HostileFile{"DirectoryInItsPlace",
                    [](const auto& path) { std::filesystem::create_directory(path); },
                    std::nullopt},
        HostileFile{"NoReadPermission",
                    [](const auto& path) {
                        writeFile(path, "[serial]\nport=/dev/ttyUSB0\n");
                        std::filesystem::permissions(path, std::filesystem::perms::none);
                    },
                    std::nullopt, true},
        HostileFile{"LargerThanAnyProfile",
                    [](const auto& path) {
                        writeFile(path, "[serial]\nport=/dev/ttyUSB0\n");
                        std::filesystem::resize_file(path, kLongestProfileBytes + 1);
                    },
                    std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The path a user stores is the one opened, start after start: each start
// reaches the simulated unit through it and leaves it in the file as written.
TEST(SettingsAtStartup, AbsolutePtyPathInSettingsReachesTheUnitOnEveryStart) {
    ScopedConfigHome configHome;
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server(unit);
    const auto file = settingsFolderFor(configHome.path()) / "settings.ini";
    ASSERT_TRUE(createSettingsFolder(file.parent_path()));
    writeFile(file, "[communication]\nmode=SERIAL\n[serial]\nport=" + server.slavePath() + "\n");

    const int program = *keyIndexByName("Program");
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        RemoteApp app;
        ASSERT_TRUE(app.startWithUserSettings());
        ASSERT_TRUE(isOpenInThisProcess(server.slavePath()));
        app.controller()->press(program);
        EXPECT_TRUE(processEventsUntil(
            [&] { return unit.receivedKeys().size() == static_cast<std::size_t>(start + 1); }));
    }
    server.stop();
    EXPECT_EQ(IniProfile::load(file)->find("serial", "port"), server.slavePath());
}

}  // namespace
}  // namespace tessivane::testing
