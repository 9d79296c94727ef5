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

// Missing keys (or an unreadable file) take their missing-key defaults, which
// differ from the record defaults for a few fields (missing_key). `onModeRead` runs as soon
// as `mode` has been read, before the remaining keys: the serial fields are
// already in `settings` then, so start-up can open the serial link at once.
// Returns why a file that exists could not be read; empty otherwise.
std::error_code readSettingsFile(AppSettings& settings, const std::filesystem::path& path,
                                 const std::function<void(const AppSettings&)>& onModeRead = {});

// Writes every field, keeping whatever else the file holds. A key whose text
// already reads as its field is left as the user wrote it ("ontop=7", a name
// longer than its field holds): writing back what was just read changes
// nothing. The file is replaced as a whole, so a crash never leaves it
// half-written. False when the file cannot be read or written; callers go on
// with the values in memory.
bool writeSettingsFile(const AppSettings& settings, const std::filesystem::path& path);

}  // namespace tessivane
