// The RS-232 port on Debian's serial library (serial::Serial), with what the
// library leaves out: an exclusive lock on the device against other programs,
// a lifecycle lock so that no close runs under a read or write in progress, and
// read and write timeouts that hold at any length (the library's own waits
// overshoot by seconds once they pass about 2 s).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_name.h"
#include "platform/serial_port.h"

namespace serial {
class Serial;
}

struct termios;

namespace tessivane {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// No single wait of a transfer is longer than this: the longest wait the
// serial library times correctly, so a step may hand its slice on to it.
inline constexpr std::chrono::milliseconds kLongestSingleWait{2000};

// One attempt of a transfer: `done` bytes have moved so far; the attempt may
// wait at most `slice` for the device and returns the count it moved.
using TransferStep = std::function<std::size_t(std::size_t done, std::chrono::milliseconds slice)>;

// Repeats `step` until `wanted` bytes have moved or `budget` has passed on
// `clock`, giving each attempt the time left (at most kLongestSingleWait).
// The first attempt is made even with no time left. Returns the count moved.
std::size_t transferWithinBudget(std::size_t wanted, std::chrono::milliseconds budget,
                                 const SteadyClock& clock, const TransferStep& step);

// constant + multiplier * count milliseconds, saturating instead of wrapping.
std::chrono::milliseconds timeoutBudget(std::uint32_t constant, std::uint32_t multiplier,
                                        std::size_t count);

// open() throws SerialOpenError (platform/serial_open_error.h) when the
// device cannot be had; close() gives the device back the line settings it
// was found with.
class LibSerialPort : public SerialPort {
  public:
    // Closed, no port name, 115200 baud, 8 data bits, no parity, 2 stop bits,
    // no flow control, all timeouts 0.
    LibSerialPort();
    ~LibSerialPort() override;
    LibSerialPort(const LibSerialPort&) = delete;
    LibSerialPort& operator=(const LibSerialPort&) = delete;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::size_t available() override;
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override;

    InputWait waitForInput(std::chrono::milliseconds limit) override;
    void wakeWaiters() override;
    void abortWaits(bool on) override;

    void setPort(const std::string& name) override;
    std::string portName() const override;
    void setBaudrate(std::uint32_t baud) override;
    void setBytesize(int dataBits) override;
    void setParity(Parity parity) override;
    void setStopbits(StopBits stopBits) override;
    void setFlowcontrol(FlowControl flow) override;
    void setTimeout(const SerialTimeouts& timeouts) override;

  private:
    std::shared_lock<std::shared_mutex> shareLifecycle() const;
    // Also wakes the waits for input, which share the lifecycle while they block.
    std::unique_lock<std::shared_mutex> ownLifecycle();
    std::size_t bytesWaiting() const;
    // Reads and writes end early on an aborted wait; this says how far they got.
    std::size_t transfer(std::size_t wanted, std::chrono::milliseconds budget,
                         const TransferStep& step);
    void openLocked();
    void closeLocked();
    void requireOpen(const char* operation) const;
    SerialTimeouts currentTimeouts() const;
    short waitForDevice(short events, std::chrono::milliseconds slice) const;
    std::size_t readStep(std::uint8_t* into, std::size_t size, std::chrono::milliseconds slice);
    std::size_t writeStep(const std::uint8_t* data, std::size_t size,
                          std::chrono::milliseconds slice);

    // Open, close and a port change own `lifecycle_`; every other call shares
    // it. Taking `entryGate_` first lets a waiting owner keep new sharers out,
    // so a close is not starved by a stream of reads and writes.
    mutable std::mutex entryGate_;
    mutable std::shared_mutex lifecycle_;
    // One read at a time and one write at a time; a flush takes both, so it
    // never discards bytes between a read's wait and its take.
    std::mutex readMutex_;
    std::mutex writeMutex_;
    // Setters change the library's settings one at a time.
    mutable std::mutex settingsMutex_;

    std::unique_ptr<serial::Serial> serial_;
    std::string portName_;   // changed only with `lifecycle_` owned
    int deviceLockFd_ = -1;  // held while open; changed only with `lifecycle_` owned
    // The device's line settings when it was opened; changed as `deviceLockFd_`.
    std::unique_ptr<termios> lineSettingsFound_;
    SerialTimeouts timeouts_;  // guarded by `settingsMutex_`

    // Counters of eventfd: a wake is taken by the wait for input it ends; the
    // abort stays signalled while waits are aborted, for every wait to see.
    int wakeFd_ = -1;
    int abortFd_ = -1;
    std::atomic<bool> aborted_{false};
    std::atomic<int> inputWaiters_{0};  // an open or close wakes only waits in progress
};

}  // namespace tessivane
