// The one way the program writes settings.ini: the menu, the dialogs and the
// MIDI set-up all save through it, so each save keeps the same rules.
#pragma once

#include <filesystem>
#include <optional>

#include "controller/app_settings.h"
#include "hotkeys/hot_key_suspension.h"

namespace tessivane {

class SettingsWriter {
  public:
    // `path` is none for the demo, which keeps its settings in memory only.
    SettingsWriter(const AppSettings& settings, const HotKeySuspension& hotKeys,
                   const std::optional<std::filesystem::path>& path)
        : settings_(&settings), hotKeys_(&hotKeys), path_(&path) {}
    // Writes nothing: the settings change in memory only.
    SettingsWriter() = default;

    // While a dialog holds hot-keys off, the file keeps the user's switch,
    // not the hold's 0: a program that quits with the dialog open must not
    // start with hot-keys off. False when the file could not be written.
    bool save() const;

  private:
    const AppSettings* settings_ = nullptr;
    const HotKeySuspension* hotKeys_ = nullptr;
    const std::optional<std::filesystem::path>* path_ = nullptr;
};

}  // namespace tessivane
