// Waiting for a device node to come back: a USB-serial adapter plugged in
// again, a bridge switched on, a link re-pointed at a new pseudo-terminal.
// The waiting thread sleeps until something changes beside the device or a
// time limit passes, so a program that waits for a pulled adapter costs
// nothing between attempts.
#pragma once

#include <chrono>
#include <string>

namespace tessivane {

// How a wait for a device ended.
enum class DeviceWait {
    Changed,  // something happened in the device's folder, not necessarily to the device
    Timeout,  // the time limit passed
    Woken,    // wake(); a change seen at the same moment is left for the next wait
};

class DeviceWatch {
  public:
    virtual ~DeviceWatch() = default;
    // Blocks until an entry is created, moved in or changes its permissions
    // in the folder that holds `devicePath`, `limit` has passed, or wake() is
    // called. Even Changed says only "worth another try": the caller tries to
    // open the device and decides.
    virtual DeviceWait waitForChange(const std::string& devicePath,
                                     std::chrono::milliseconds limit) = 0;
    // Ends the wait in progress, or the next one if none is. Any thread.
    virtual void wake() = 0;
};

}  // namespace tessivane
