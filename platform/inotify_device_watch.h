// DeviceWatch on inotify. The folder of the device is watched (not the node,
// which does not exist while the device is away); a folder that is itself
// missing, such as /dev/serial/by-id with no adapter plugged in, leaves only
// the time limit to end the wait.
#pragma once

#include <string>

#include "platform/device_watch.h"

namespace tessivane {

class InotifyDeviceWatch final : public DeviceWatch {
  public:
    InotifyDeviceWatch();
    ~InotifyDeviceWatch() override;
    InotifyDeviceWatch(const InotifyDeviceWatch&) = delete;
    InotifyDeviceWatch& operator=(const InotifyDeviceWatch&) = delete;

    // One thread at a time waits.
    DeviceWait waitForChange(const std::string& devicePath,
                             std::chrono::milliseconds limit) override;
    void wake() override;

  private:
    void watchFolderOf(const std::string& devicePath);
    void drainEvents();

    int inotifyFd_ = -1;
    int wakeFd_ = -1;
    int watch_ = -1;
    std::string watchedFolder_;
};

}  // namespace tessivane
