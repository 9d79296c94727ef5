// A port that did not open at start. The controller opens again a port that
// went away while open, but never had this one; a service in a rack is often
// started before the adapter is plugged in or the unit switched on. This
// asks the controller to open it whenever the device's folder changes, and
// every kReconnectRetry otherwise, until the port is open; then it ends, and
// the controller looks after the link.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/device_watch.h"
#include "platform/serial_port.h"

namespace tessivane::served {

class StartLinkRetry {
  public:
    // `open` hands the open to the controller's serial worker (which says
    // why it failed, if it does) and returns. `port`, `watch` and what
    // `open` uses must outlive the retry; the watch is its own alone.
    StartLinkRetry(const SerialPort& port, DeviceWatch& watch, std::string devicePath,
                   std::function<void()> open);
    // Ends the wait in progress and joins.
    ~StartLinkRetry();
    StartLinkRetry(const StartLinkRetry&) = delete;
    StartLinkRetry& operator=(const StartLinkRetry&) = delete;

    // The port has opened and the retry has ended.
    bool done() const { return done_.load(); }

  private:
    void run();

    const SerialPort& port_;
    DeviceWatch& watch_;
    const std::string devicePath_;
    const std::function<void()> open_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace tessivane::served
