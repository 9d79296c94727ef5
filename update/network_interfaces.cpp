/*
 * Reads the system's interfaces and decides from such a list whether a check may go out. The
 * decision takes the list as an argument, so it can be made on a list from elsewhere.
 */
#include "update/network_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>

namespace tessivane {

std::vector<NetworkInterface> listNetworkInterfaces() {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) {
        return {};
    }
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        // An entry may come without an address; it is left out.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        interfaces.push_back({entry->ifa_name, (entry->ifa_flags & IFF_UP) != 0,
                              (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(all);
    return interfaces;
}

bool isLoopbackHost(std::string_view name) {
    in_addr address{};
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(name);
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

bool networkAllowsCheck(std::string_view hostName,
                        const std::vector<NetworkInterface>& interfaces) {
    return isLoopbackHost(hostName) ||
           std::any_of(interfaces.begin(), interfaces.end(),
                       [](const NetworkInterface& each) { return each.up && !each.loopback; });
}

}  // namespace tessivane
