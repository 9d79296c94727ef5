// settings.ini as the service takes it: the unit's link, and the web remote
// with the command line's overrides. The one thing the service writes back
// is a new link secret, when the file holds none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "controller/app_settings.h"
#include "served/exit_status.h"
#include "served/served_options.h"
#include "web/web_remote_config.h"

namespace tessivane::served {

struct Refusal {
    std::string line;  // one line, without the program's name
    int status = kExitRefused;
};

struct StoredSettings {
    AppSettings settings;
    std::filesystem::path path;  // settings.ini, which need not exist yet
};

struct SettingsRead {
    std::optional<StoredSettings> stored;
    Refusal refusal;  // when stored is empty
};

// The file in the settings folder under `appData` (none: neither
// XDG_CONFIG_HOME nor HOME names one). A missing file reads as the defaults;
// one that exists and cannot be read is refused, and left as it is.
SettingsRead readStoredSettings(const std::optional<std::filesystem::path>& appData);

// Why the service cannot serve the link the settings name; empty for the
// serial link, the only one it serves.
std::optional<Refusal> unservedLink(const AppSettings& settings);

struct WebChoice {
    std::optional<WebRemoteConfig> config;
    Refusal refusal;  // when config is empty
};

// [webremote] with --mode and --port over it; refused while it stays off.
// The token is the stored one, which may be empty or malformed yet.
WebChoice chooseWebRemote(const AppSettings& settings, const ServedOptions& options);

// Keeps a stored token that is well formed; otherwise makes a new one, puts
// it in `stored` and `config`, and saves the file (creating its folder), so
// that the link stays the same from one start to the next. (Unlike the
// window's ensureWebToken, this one heeds --mode: the file may say off.)
std::optional<Refusal> ensureStoredToken(StoredSettings& stored, WebRemoteConfig& config);

}  // namespace tessivane::served
