#include "hotkeys/hot_key_file.h"

#include <optional>

#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"

namespace tessivane {

namespace {

// Only a file that is certainly missing is written: a file we cannot see
// into (no permission, I/O error) may well hold the user's keys.
bool fileMissingInExistingFolder(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::status(path, error).type() != std::filesystem::file_type::not_found) {
        return false;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return std::filesystem::is_directory(folder, error);
}

std::string_view sectionName(HotKeySection section) {
    return kHotKeySectionNames[static_cast<std::size_t>(section)];
}

void loadPrefixes(const IniProfile& profile, HotKeyConfig& config, HotKeySection section) {
    for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
        config.setPrefix(section, slot,
                         profile.getInt(sectionName(section), kPrefixKeyNames[slot], 0));
    }
}

}  // namespace

std::filesystem::path hotkeysPath(const std::filesystem::path& settingsFolder) {
    return settingsFolder / kHotKeysFileName;
}

void createDefaultHotKeyFile(const std::filesystem::path& path) {
    if (!fileMissingInExistingFolder(path)) {
        return;
    }
    // Written aside and linked into place: a kill part-way leaves no file,
    // which the next start writes again, where a cut-off one would read as
    // the user's choice of no keys for the rest, for good. The link fails
    // when a file appeared since the check (another copy of the program, the
    // user): that one is theirs and stays as it is.
    createFileAtomically(path, defaultHotKeyFileText());
}

void loadHotKeyConfig(const std::filesystem::path& path, HotKeyConfig& config) {
    loadHotKeyConfig(IniProfile::load(path).value_or(IniProfile{}), config);
}

std::error_code reloadHotKeyConfig(const std::filesystem::path& path, HotKeyConfig& config) {
    std::error_code error;
    const std::optional<IniProfile> profile = IniProfile::load(path, &error);
    if (!profile) {
        return error ? error : std::make_error_code(std::errc::io_error);
    }
    loadHotKeyConfig(*profile, config);
    return {};
}

void loadHotKeyConfig(const IniProfile& profile, HotKeyConfig& config) {
    config.setOnlyWhenForeground(profile.getInt(kModifiersSection, kOnlyWhenForegroundKey, 1) != 0);
    config.setRequirePrefixes(profile.getInt(kModifiersSection, kRequirePrefixesKey, 1) != 0);
    for (std::size_t index = 0; index < kHotKeySectionCount; ++index) {
        loadPrefixes(profile, config, static_cast<HotKeySection>(index));
    }
    for (const HotKeyInfo& info : kHotKeys) {
        config.setKey(info.key,
                      profile.getInt(sectionName(info.section), info.name, info.ifAbsent));
    }
}

}  // namespace tessivane
