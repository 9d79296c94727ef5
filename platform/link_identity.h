// A symbolic link told apart from a later one at the same path. A serial
// device reached through a link (a /dev/serial/by-id name, a link to a
// pseudo-terminal) is back only when the link is made anew: a link left
// behind may come to point at a device that merely took the old number,
// another program's terminal among them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tessivane {

// A link removed and made again may get the freed inode back and the same
// target (a pseudo-terminal's number is reused too); its change time tells it
// from the old one.
struct LinkIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t changedNs = 0;  // the link's own change time, in ns
    std::string target;

    bool operator==(const LinkIdentity&) const = default;
};

// The link at `path` itself, not what it points to; nothing when `path` is
// no symbolic link or cannot be looked at.
std::optional<LinkIdentity> linkIdentity(const std::string& path);

}  // namespace tessivane
