/*
 * Turns stored settings into the server's configuration and fills in a missing token; both use one
 * mode lookup, so an unknown word counts as off in each.
 */
#include "web/web_remote_settings.h"

#include "web/web_token.h"

namespace tessivane {

// settings.ini is read without the web remote's code, by the same rules.
static_assert(kWebRemoteTokenDigits == kWebTokenLength);
static_assert(kWebRemoteDefaultPort == kDefaultWebRemotePort);

WebRemoteMode webRemoteModeOf(const AppSettings& settings) {
    return webRemoteModeFromName(settings.webRemoteMode.view()).value_or(WebRemoteMode::Off);
}

WebRemoteConfig webRemoteConfigOf(const AppSettings& settings) {
    WebRemoteConfig config;
    config.mode = webRemoteModeOf(settings);
    config.port = settings.webRemotePort;
    config.token = settings.webRemoteToken.str();
    // The limits keep their defaults, since no setting feeds them.
    return config;
}

bool ensureWebToken(AppSettings& settings) {
    // While the mode is off, even a malformed token stays as stored.
    if (webRemoteModeOf(settings) == WebRemoteMode::Off ||
        isWebToken(settings.webRemoteToken.view())) {
        return false;
    }
    settings.webRemoteToken = newWebToken();
    return true;
}

}  // namespace tessivane
