/*
 * Makes a fresh folder under /tmp, fills it with the files a program start looks for, and removes
 * it all on destruction. The writers create the program's subfolder on demand, so they can be
 * called in any order, and the object must outlive the program that uses the folder.
 */
#include "bench/remote_settings_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "bench/tool_failure.h"
#include "gui/gui_scale_file.h"
#include "hotkeys/hot_key_file.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"

namespace tessivane::bench {

RemoteSettingsFolder::RemoteSettingsFolder() {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char home[] = "/tmp/tessivane-bench-config-XXXXXX";
    if (mkdtemp(home) == nullptr) {
        throw ToolFailure("cannot make a configuration folder under /tmp");
    }
    home_ = home;
}

RemoteSettingsFolder::~RemoteSettingsFolder() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::filesystem::path RemoteSettingsFolder::remoteFolder() const {
    return settingsFolderFor(home_);
}

void RemoteSettingsFolder::write(const std::string& fileName, const std::string& text) const {
    std::error_code error;
    // The error goes unread: without the folder the file cannot open, and the check below throws.
    std::filesystem::create_directories(remoteFolder(), error);
    std::ofstream file(remoteFolder() / fileName);
    file << text;
    if (!file.flush()) {
        throw ToolFailure("cannot write " + (remoteFolder() / fileName).string());
    }
}

void RemoteSettingsFolder::writeSerialSettings(const std::string& port,
                                               const std::function<void(AppSettings&)>& adjust) {
    AppSettings settings;
    settings.mode = "SERIAL";
    settings.serialPort = port;
    settings.disableOutput = 1;
    // Runs last, so it can override any value set above; an empty function is skipped.
    if (adjust) {
        adjust(settings);
    }
    std::error_code error;
    std::filesystem::create_directories(remoteFolder(), error);
    if (!writeSettingsFile(settings, remoteFolder() / kSettingsFileName)) {
        throw ToolFailure("cannot write " + (remoteFolder() / kSettingsFileName).string());
    }
    createDefaultHotKeyFile(remoteFolder() / kHotKeysFileName);
}

void RemoteSettingsFolder::writeGuiScale(double scale) {
    std::ostringstream text;
    text << "[" << kGuiScaleSection << "]\n" << kGuiScaleKey << "=" << scale << "\n";
    write(kGuiScaleFileName, text.str());
}

}  // namespace tessivane::bench
