#include "platform/link_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace tessivane {

std::optional<LinkIdentity> linkIdentity(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return std::nullopt;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    const std::int64_t changedNs =
        std::int64_t{status.st_ctim.tv_sec} * 1'000'000'000 + status.st_ctim.tv_nsec;
    return LinkIdentity{status.st_dev, status.st_ino, changedNs,
                        std::string(target, static_cast<std::size_t>(length))};
}

}  // namespace tessivane
