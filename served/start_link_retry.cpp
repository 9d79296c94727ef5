#include "served/start_link_retry.h"

#include <utility>

#include "controller/link_timing.h"

namespace tessivane::served {

StartLinkRetry::StartLinkRetry(const SerialPort& port, DeviceWatch& watch, std::string devicePath,
                               std::function<void()> open)
    : port_(port), watch_(watch), devicePath_(std::move(devicePath)), open_(std::move(open)) {
    thread_ = std::thread([this] { run(); });
}

StartLinkRetry::~StartLinkRetry() {
    stop_.store(true);
    watch_.wake();
    thread_.join();
}

// The open asked for on one pass is judged on the next: the worker takes a
// few milliseconds, and the wait in between is the retry's pace anyway.
void StartLinkRetry::run() {
    while (!stop_.load()) {
        const DeviceWait wait = watch_.waitForChange(devicePath_, kReconnectRetry);
        if (stop_.load() || wait == DeviceWait::Woken) {
            continue;
        }
        if (port_.isOpen()) {
            done_.store(true);
            return;
        }
        open_();
    }
}

}  // namespace tessivane::served
