/*
 * Keeps calling write() on the remaining bytes until none are left.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tessivane {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After 3 of 10 bytes, the next turn offers the other 7.
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace tessivane
