// hotkeys.ini on disk: where it lives, the default file written when it is
// missing, and reading it into a HotKeyConfig. A file that cannot be written
// or read leaves the if-absent values, or with reloadHotKeyConfig the values
// in force; nothing here talks to the user.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "hotkeys/hot_key_config.h"
#include "platform/ini_profile.h"

namespace tessivane {

inline constexpr const char* kHotKeysFileName = "hotkeys.ini";

// The file in the settings folder (the folder of settings.ini).
std::filesystem::path hotkeysPath(const std::filesystem::path& settingsFolder);

// The default file as it is stored: 214 lines, each break CR LF, none after
// the last line.
std::string defaultHotKeyFileText();

// Writes the default file only when the folder exists and the file does not;
// an existing file, even an empty one, is left alone.
void createDefaultHotKeyFile(const std::filesystem::path& path);

// Every one of the 45 values is replaced: from the file where it has the key
// (decimal, or hexadecimal after "0x"; text after the number is ignored),
// else its if-absent value. An unreadable file reads as a missing one.
void loadHotKeyConfig(const std::filesystem::path& path, HotKeyConfig& config);
void loadHotKeyConfig(const IniProfile& profile, HotKeyConfig& config);
// The same for a file the user edited: one that exists but cannot be read
// (too large, no permission, a folder) changes nothing, and its reason is
// returned. A missing file reads as an empty one.
std::error_code reloadHotKeyConfig(const std::filesystem::path& path, HotKeyConfig& config);

}  // namespace tessivane
