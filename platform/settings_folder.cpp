/*
 * Finds the user's configuration folder from the environment, derives the program's own folder
 * below it and creates that on request. Only the last step touches the disk.
 */
#include "platform/settings_folder.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace tessivane {

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    // A string_view must not be built from null; unset and empty variables look the same to the
    // caller.
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::optional<std::filesystem::path> appDataFolder() {
    // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory
    // convention asks.
    const std::filesystem::path configHome(environment("XDG_CONFIG_HOME"));
    // An empty path is not absolute, so an unset variable falls through to HOME.
    if (configHome.is_absolute()) {
        return configHome;
    }
    const std::string_view home = environment("HOME");
    if (home.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(home) / ".config";
}

std::filesystem::path settingsFolderFor(const std::filesystem::path& appData) {
    return appData / "Brindlewick" / "Brindlewick's Tessivane Remote";
}

bool createSettingsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Asks the disk because create_directories also returns false for a folder that already
    // exists.
    return std::filesystem::is_directory(folder, error);
}

}  // namespace tessivane
