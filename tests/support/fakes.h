// Fakes for the controller's outside world. They write into one shared event
// log so that tests can check the order of writes, waits and messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device_watch.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"
#include "platform/sysex_out.h"
#include "platform/wait_clock.h"

namespace tessivane::testing {

using Bytes = std::vector<std::uint8_t>;

std::string hexOf(const std::uint8_t* data, std::size_t size);
inline std::string hexOf(const Bytes& bytes) {
    return hexOf(bytes.data(), bytes.size());
}

class EventLog {
  public:
    void add(std::string event);
    std::vector<std::string> events() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

class FakeSerialPort : public SerialPort {
  public:
    explicit FakeSerialPort(EventLog& log) : log_(log) {}

    // Test controls.
    void queueIncoming(const Bytes& chunk);  // one read returns at most one queued chunk
    bool openSucceeds = true;
    // Runs at the start of each open, outside the port's lock: a test holds an
    // open up there. Set it before the thread that opens can reach it.
    std::function<void()> beforeOpen;
    bool failWrites = false;
    bool failSetters = false;
    void setOpenState(bool open);
    // The device hangs up: waits for input report it gone until it is reopened.
    void vanish();
    Bytes written() const;  // every byte written, in order
    std::vector<Bytes> writes() const;
    int flushCount() const;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::size_t available() override;
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override;
    // Without a time limit the wait blocks until input, a wake or an abort;
    // with one it answers at once, noting "wait input N" when nothing came.
    InputWait waitForInput(std::chrono::milliseconds limit) override;
    void wakeWaiters() override;
    void abortWaits(bool on) override;
    int inputWaitCount() const;
    void setPort(const std::string& name) override;
    std::string portName() const override;
    void setBaudrate(std::uint32_t baud) override;
    void setBytesize(int dataBits) override;
    void setParity(Parity parity) override;
    void setStopbits(StopBits stopBits) override;
    void setFlowcontrol(FlowControl flow) override;
    void setTimeout(const SerialTimeouts& timeouts) override;

  private:
    void setter(const std::string& event);

    void changed();

    EventLog& log_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool gone_ = false;
    bool woken_ = false;
    bool aborted_ = false;
    int inputWaits_ = 0;
    std::deque<Bytes> incoming_;
    std::vector<Bytes> writes_;
    int flushes_ = 0;
    std::string portName_;
};

// A clock that moves only when waited on: every timed wait is noted in the
// log ("sleep 450") and moves the time to its deadline at once. A wait
// without a deadline blocks for real until notified. `duringWait` runs, with
// the waiter's lock released, before the time moves: a test puts there what
// happens while the controller waits (and may advance the time itself).
class ManualClock : public WaitClock {
  public:
    explicit ManualClock(EventLog& log) : log_(log) {}
    TimePoint now() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override;
    void advance(std::chrono::milliseconds by);
    // Given the wait's length; true: something happened, and the wait ends
    // without moving the time.
    std::function<bool(std::chrono::milliseconds)> duringWait;

  private:
    EventLog& log_;
    mutable std::mutex mutex_;
    TimePoint now_{std::chrono::hours(1)};
};

// The real clock, noting the length of each timed wait it is asked for.
class TimedClock : public SteadyWaitClock {
  public:
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override;
    std::vector<int> waits() const;
    // Waits of at least `floor` ms: the screen request delays, not the pauses.
    std::vector<int> longWaits(int floor = 100) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<int> waits_;
};

// A device folder that changes only when the test says so: each wait blocks
// until deviceChanged() or wake(), whatever its time limit, and says which.
class FakeDeviceWatch : public DeviceWatch {
  public:
    DeviceWait waitForChange(const std::string& devicePath,
                             std::chrono::milliseconds limit) override;
    void wake() override { signal(DeviceWait::Woken); }
    void deviceChanged() { signal(DeviceWait::Changed); }
    int waits() const;
    std::vector<std::string> paths() const;

  private:
    void signal(DeviceWait how);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<DeviceWait> signalled_;
    std::vector<std::string> paths_;
};

class RecordingMessageBox : public MessageBox {
  public:
    explicit RecordingMessageBox(EventLog& log) : log_(log) {}
    void show(const std::string& caption, const std::string& text) override;
    std::vector<std::string> texts() const;
    std::vector<std::string> captions() const;

  private:
    EventLog& log_;
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<std::string> captions_;
};

class RecordingSysexOut : public SysexOut {
  public:
    explicit RecordingSysexOut(EventLog& log) : log_(log) {}
    void sendSysex(const std::uint8_t* data, std::size_t size) override;

  private:
    EventLog& log_;
};

}  // namespace tessivane::testing
