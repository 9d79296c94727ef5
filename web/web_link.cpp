/*
 * Chooses the host a link names and puts the link together. For the local network it walks the
 * system's interface list and falls back to the host name when no address fits.
 */
#include "web/web_link.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <climits>

namespace tessivane {

namespace {
// The first interface that is up, not a loopback and has an IPv4 address, in
// the order the kernel lists them (which puts the wired ports first).
std::string firstNetworkAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return {};
    }
    std::string found;
    for (const ifaddrs* each = list; each != nullptr && found.empty(); each = each->ifa_next) {
        // An entry may have no address at all, so the null test must come before the family is
        // read.
        if (each->ifa_addr == nullptr || each->ifa_addr->sa_family != AF_INET ||
            (each->ifa_flags & IFF_UP) == 0 || (each->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr_in*>(each->ifa_addr);
        // The address is in network byte order; after ntohl() the top byte is the first number, so
        // 0x7F000101 gives 127. This also skips such an address on an interface without the
        // loopback flag.
        if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
            found = text;
        }
    }
    ::freeifaddrs(list);
    return found;
}

std::string hostName() {
    // Zero-filled and passed one byte short, so the name ends in a zero even if it was cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    return name[0] != '\0' ? std::string(name) : std::string("localhost");
}
}  // namespace

std::string webLinkHost(WebRemoteMode mode) {
    switch (mode) {
        case WebRemoteMode::Off:
            return {};
        case WebRemoteMode::ThisComputer:
            return "127.0.0.1";
        case WebRemoteMode::LocalNetwork: {
            std::string address = firstNetworkAddress();
            return address.empty() ? hostName() : address;
        }
    }
    return {};
}

std::string webRemoteLink(const std::string& host, std::uint16_t port, const std::string& token) {
    // The last slash is needed: routeRequest() answers NotFound without it.
    return "http://" + host + ":" + std::to_string(port) + "/r/" + token + "/";
}

}  // namespace tessivane
