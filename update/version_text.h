// What of the server's answer is shown, and the fetch that gets it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "update/network_interfaces.h"

namespace tessivane {

// Connecting, sending and receiving together; name resolution counts too.
inline constexpr std::chrono::milliseconds kUpdateTimeLimit{10000};

// Bodies outside this range are not looked at; the shown text obeys it too.
inline constexpr std::size_t kMinShownBytes = 2;
inline constexpr std::size_t kMaxShownBytes = 1023;

struct FetchOptions {
    std::chrono::milliseconds timeLimit = kUpdateTimeLimit;
    int stopFd = -1;  // readable: give up at once
    InterfaceLister listInterfaces = listNetworkInterfaces;
};

// A body of 2 to 1023 bytes holding "V:" before its first zero byte gives
// the body from its fourth byte to the next zero byte; anything else gives
// nothing. The first three bytes go whatever they are: "V: text" shows
// "text", and "V:1.3" shows ".3".
std::string versionTextFromBody(std::string_view body);

// The server's text for `url`, empty when there is nothing to show: no
// usable network, any failure of the request, or a body without the mark.
// The status line and the header are not looked at.
std::string fetchVersionText(std::string_view url, const FetchOptions& options);

}  // namespace tessivane
