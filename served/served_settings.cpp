#include "served/served_settings.h"

#include <system_error>

#include "controller/link_mode.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"
#include "web/web_remote_settings.h"
#include "web/web_token.h"

namespace tessivane::served {

SettingsRead readStoredSettings(const std::optional<std::filesystem::path>& appData) {
    if (!appData) {
        return {std::nullopt,
                {"neither XDG_CONFIG_HOME nor HOME names a configuration folder", kExitCannot}};
    }
    StoredSettings stored{{}, settingsFolderFor(*appData) / kSettingsFileName};
    // A file that cannot be looked at is as unreadable as one that cannot be
    // opened: the secret the service would save must not replace it.
    std::error_code error;
    const bool present = std::filesystem::exists(stored.path, error);
    if (!error && present) {
        error = readSettingsFile(stored.settings, stored.path);
    }
    if (error) {
        return {std::nullopt,
                {"cannot read " + stored.path.string() + " (" + error.message() +
                     "); it is left as it is, and nothing is served",
                 kExitCannot}};
    }
    return {std::move(stored), {}};
}

std::optional<Refusal> unservedLink(const AppSettings& settings) {
    switch (linkModeFromSetting(settings.mode.view())) {
        case LinkMode::Serial:
            return std::nullopt;
        case LinkMode::Sysex:
            // The MIDI ports live in the module the window loads, with the
            // set-up that chooses them; a service has neither.
            return Refusal{
                "settings.ini links the unit by MIDI ([communication] mode=SYSEX); "
                "tessivane-served serves the serial link only: set mode=SERIAL and "
                "[serial] port=DEVICE",
                kExitRefused};
        case LinkMode::None:
            break;
    }
    return Refusal{
        "settings.ini names no link to the unit: set [communication] mode=SERIAL "
        "and [serial] port=DEVICE",
        kExitRefused};
}

WebChoice chooseWebRemote(const AppSettings& settings, const ServedOptions& options) {
    WebRemoteConfig config = webRemoteConfigOf(settings);
    if (options.mode) {
        config.mode = *options.mode;
    }
    if (options.port) {
        config.port = *options.port;
    }
    if (config.mode == WebRemoteMode::Off) {
        return {std::nullopt,
                {"the web remote is off in settings.ini; turn it on there with [webremote] "
                 "mode=local or mode=network, or start with --mode local",
                 kExitRefused}};
    }
    return {std::move(config), {}};
}

std::optional<Refusal> ensureStoredToken(StoredSettings& stored, WebRemoteConfig& config) {
    if (isWebToken(config.token)) {
        return std::nullopt;
    }
    const std::string token = newWebToken();
    stored.settings.webRemoteToken = token;
    createSettingsFolder(stored.path.parent_path());
    if (!writeSettingsFile(stored.settings, stored.path)) {
        return Refusal{
            "cannot save a new link secret in " + stored.path.string() + "; nothing is served",
            kExitCannot};
    }
    config.token = token;
    return std::nullopt;
}

}  // namespace tessivane::served
