// The web remote's part of settings.ini ([webremote] mode, port, token) as
// the server takes it, for the window and the headless service alike.
#pragma once

#include "controller/app_settings.h"
#include "web/web_remote_config.h"

namespace tessivane {

// The mode, port and token of `settings`; a mode it does not name is Off.
WebRemoteConfig webRemoteConfigOf(const AppSettings& settings);
WebRemoteMode webRemoteModeOf(const AppSettings& settings);

// A web remote that is on needs a secret: when none is stored (or the stored
// one is no token), a new one is made. True when it was; the caller saves the
// settings then. Throws std::system_error when the system has no random bytes.
bool ensureWebToken(AppSettings& settings);

}  // namespace tessivane
