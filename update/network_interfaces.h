// Whether the machine can reach an update server at all: some network
// interface other than the loopback is up. A server on the loopback itself
// needs none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    bool operator==(const NetworkInterface&) const = default;
};

using InterfaceLister = std::function<std::vector<NetworkInterface>()>;

// The system's interfaces that have an address (getifaddrs); one entry per
// address, so a name may come more than once. Empty when they cannot be read.
std::vector<NetworkInterface> listNetworkInterfaces();

// An IPv4 literal in 127.0.0.0/8. A name, "localhost" included, is not: what
// it resolves to is not known before the lookup.
bool isLoopbackHost(std::string_view name);

// `hostName` without its port.
bool networkAllowsCheck(std::string_view hostName, const std::vector<NetworkInterface>& interfaces);

}  // namespace tessivane
