// Where the per-user configuration files live: the user's configuration
// folder, then "Brindlewick", then "Brindlewick's Tessivane Remote".
#pragma once

#include <filesystem>
#include <optional>

namespace tessivane {

// $XDG_CONFIG_HOME when it holds an absolute path, else $HOME/.config;
// nullopt when neither is available.
std::optional<std::filesystem::path> appDataFolder();

std::filesystem::path settingsFolderFor(const std::filesystem::path& appData);

// Creates the folder and any missing parent; true when it exists as a folder
// afterwards.
bool createSettingsFolder(const std::filesystem::path& folder);

}  // namespace tessivane
