// settings.ini: every field of AppSettings, read with the defaults for
// missing keys and written back in full.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "controller/app_settings.h"

namespace tessivane {

inline constexpr std::string_view kSettingsFileName = "settings.ini";
// A settings.ini the program creates holds the web remote's secret: only its
// owner may read it. One that exists keeps its permissions.
inline constexpr std::filesystem::perms kSettingsNewFilePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Missing keys (or an unreadable file) take their missing-key defaults, which
// differ from the record defaults for a few fields (missing_key). A web
// remote value the program would not write (an unknown mode, a port outside
// 1 to 65535, a token that is not 32 lowercase hex digits) reads as the
// default, with one trace line that never shows the token. `onModeRead` runs as soon
// as `mode` has been read, before the remaining keys: the serial fields are
// already in `settings` then, so start-up can open the serial link at once.
// Returns why a file that exists could not be read; empty otherwise.
std::error_code readSettingsFile(AppSettings& settings, const std::filesystem::path& path,
                                 const std::function<void(const AppSettings&)>& onModeRead = {});

// Writes every field, keeping whatever else the file holds. A key whose text
// already reads as its field is left as the user wrote it ("ontop=7", a name
// longer than its field holds): writing back what was just read changes
// nothing. The file is replaced as a whole, so a crash never leaves it
// half-written; a new file gets kSettingsNewFilePermissions. False when the file cannot be read or
// written; callers go on with the values in memory.
bool writeSettingsFile(const AppSettings& settings, const std::filesystem::path& path);

}  // namespace tessivane
