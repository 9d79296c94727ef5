#include "platform/inotify_device_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace tessivane {

namespace {
// A device node appears by creation (devtmpfs), a by-id link by a move into
// place, and udev gives the dialout group its access a moment after the node
// exists: each may be the moment the open starts to work.
constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
}  // namespace

InotifyDeviceWatch::InotifyDeviceWatch()
    : inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

InotifyDeviceWatch::~InotifyDeviceWatch() {
    if (inotifyFd_ >= 0) {
        ::close(inotifyFd_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void InotifyDeviceWatch::watchFolderOf(const std::string& devicePath) {
    const std::string folder = std::filesystem::path(devicePath).parent_path().string();
    if (inotifyFd_ < 0 || (watch_ >= 0 && folder == watchedFolder_)) {
        return;
    }
    if (watch_ >= 0) {
        ::inotify_rm_watch(inotifyFd_, watch_);
        watch_ = -1;
    }
    // A folder that is not there yet is tried again at the next wait.
    watch_ = ::inotify_add_watch(inotifyFd_, folder.empty() ? "." : folder.c_str(),
                                 kEntryEvents | IN_DELETE_SELF);
    watchedFolder_ = watch_ >= 0 ? folder : std::string();
}

void InotifyDeviceWatch::drainEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(inotifyFd_, buffer.data(), buffer.size());
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF)) != 0) {
                watch_ = -1;  // the folder went: watch it again once it is back
                watchedFolder_.clear();
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

DeviceWait InotifyDeviceWatch::waitForChange(const std::string& devicePath,
                                             std::chrono::milliseconds limit) {
    watchFolderOf(devicePath);
    std::array<pollfd, 2> fds{{{wakeFd_, POLLIN, 0}, {watch_ >= 0 ? inotifyFd_ : -1, POLLIN, 0}}};
    int result = 0;
    do {
        result = ::poll(fds.data(), fds.size(), static_cast<int>(limit.count()));
    } while (result < 0 && errno == EINTR);
    // A wake is usually shutdown, which must not be mistaken for a device
    // coming back; the folder's events stay queued for a wait that follows.
    if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
        return DeviceWait::Woken;
    }
    if ((fds[1].revents & POLLIN) != 0) {
        drainEvents();
        return DeviceWait::Changed;
    }
    return DeviceWait::Timeout;
}

void InotifyDeviceWatch::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace tessivane
