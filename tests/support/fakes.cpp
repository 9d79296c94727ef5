/*
 * Stands in for the serial port, clock, message box, SysEx output and device folder, so a test can
 * steer the controller's threads and see what they did. The test queues input or signals a change,
 * a condition variable wakes the waiting thread, and the outcome goes into the log or into a list
 * kept by the fake. Each fake that keeps such state guards it with its own mutex and hands out
 * copies. EventLog calls nothing back while locked, so adding to it with another lock held cannot
 * deadlock.
 */
#include "tests/support/fakes.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tessivane::testing {

std::string hexOf(const std::uint8_t* data, std::size_t size) {
    std::string text;
    // Room for a space, two digits and the terminator; F0 followed by 0A becomes "F0 0A".
    char byte[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
        text += byte;
    }
    return text;
}

void EventLog::add(std::string event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<std::string> EventLog::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void EventLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void FakeSerialPort::queueIncoming(const Bytes& chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.push_back(chunk);
    changed_.notify_all();
}

// Changes the state behind the controller's back: unlike open() and close() it logs nothing and
// sets no wake. Waiters are still notified, because opening a port with input queued ends their
// wait.
void FakeSerialPort::setOpenState(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = open;
    gone_ = gone_ && !open;  // a fresh open is a fresh device
    changed_.notify_all();
}

Bytes FakeSerialPort::written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Bytes all;
    for (const Bytes& block : writes_) {
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

std::vector<Bytes> FakeSerialPort::writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

int FakeSerialPort::flushCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

void FakeSerialPort::open() {
    if (beforeOpen) {
        beforeOpen();
    }
    // Logged before the checks, so failed attempts appear in the log as well.
    log_.add("open");
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) {
        throw std::runtime_error("already open");
    }
    if (!openSucceeds) {
        throw std::runtime_error("no such port");
    }
    open_ = true;
    gone_ = false;
    // Ends a wait for input begun while the port was closed, so that the waiter looks at the port
    // afresh.
    woken_ = true;
    changed_.notify_all();
}

void FakeSerialPort::close() {
    log_.add("close");
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued chunks are kept: available() gives 0 while the port is closed, and they can be read
    // after the next open.
    open_ = false;
    woken_ = true;
    changed_.notify_all();
}

bool FakeSerialPort::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

std::size_t FakeSerialPort::available() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts the front chunk only, matching what a single read can return.
    return open_ && !incoming_.empty() ? incoming_.front().size() : 0;
}

std::size_t FakeSerialPort::read(std::vector<std::uint8_t>& buffer, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) {
        throw std::runtime_error("port not open");
    }
    if (incoming_.empty()) {
        return 0;
    }
    Bytes& chunk = incoming_.front();
    const std::size_t count = std::min(size, chunk.size());
    // Appends to what the buffer already holds. With a chunk of 5 bytes and a size of 3, this read
    // gives 3 and the next gives the remaining 2, even if more chunks are queued.
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + static_cast<long>(count));
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<long>(count));
    if (chunk.empty()) {
        incoming_.pop_front();
    }
    return count;
}

std::size_t FakeSerialPort::write(const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            throw std::runtime_error("port not open");
        }
        if (failWrites) {
            throw std::system_error(EIO, std::generic_category(), "write failed");
        }
        // Reached only when the write succeeds, so a failed write leaves neither a block nor a log
        // entry.
        writes_.emplace_back(data, data + size);
    }
    log_.add("write " + hexOf(data, size));
    return size;
}

void FakeSerialPort::flush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            throw std::runtime_error("port not open");
        }
        ++flushes_;
    }
    log_.add("flush");
}

void FakeSerialPort::setter(const std::string& event) {
    // Throws before logging, so a refused setting leaves no event, and setPort() keeps the old
    // name.
    if (failSetters) {
        throw std::invalid_argument(event);
    }
    log_.add(event);
}

void FakeSerialPort::setPort(const std::string& name) {
    setter("port " + name);
    std::lock_guard lock(mutex_);
    portName_ = name;
}

std::string FakeSerialPort::portName() const {
    std::lock_guard lock(mutex_);
    return portName_;
}
void FakeSerialPort::setBaudrate(std::uint32_t baud) {
    setter("baud " + std::to_string(baud));
}
void FakeSerialPort::setBytesize(int dataBits) {
    setter("bytesize " + std::to_string(dataBits));
}
void FakeSerialPort::setParity(Parity parity) {
    setter("parity " + std::to_string(static_cast<int>(parity)));
}
void FakeSerialPort::setStopbits(StopBits stopBits) {
    setter("stopbits " + std::to_string(static_cast<int>(stopBits)));
}
void FakeSerialPort::setFlowcontrol(FlowControl flow) {
    setter("flow " + std::to_string(static_cast<int>(flow)));
}
void FakeSerialPort::setTimeout(const SerialTimeouts& t) {
    setter("timeouts " + std::to_string(t.interByte) + " " + std::to_string(t.readConstant) + " " +
           std::to_string(t.readMultiplier) + " " + std::to_string(t.writeConstant) + " " +
           std::to_string(t.writeMultiplier));
}

// The checks are in order of priority. An abort comes first and lasts until abortWaits(false).
// Queued input comes before a hang-up, so bytes received before the device vanished are still
// read. A wake comes last and is used up only when it is reported, so one that arrives together
// with input also ends the next wait that finds no input.
InputWait FakeSerialPort::waitForInput(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inputWaits_;
    const auto settled = [this] {
        return aborted_ || woken_ || (open_ && (gone_ || !incoming_.empty()));
    };
    // A negative limit means no limit. When this wait returns, one of the cases below holds, so
    // Timeout can only come from a wait with a limit.
    if (limit < std::chrono::milliseconds(0)) {
        changed_.wait(lock, settled);
    }
    if (aborted_) {
        return InputWait::Woken;
    }
    if (open_ && !incoming_.empty()) {
        return InputWait::Ready;
    }
    if (open_ && gone_) {
        return InputWait::Gone;
    }
    if (woken_) {
        woken_ = false;
        return InputWait::Woken;
    }
    lock.unlock();
    log_.add("wait input " + std::to_string(limit.count()));
    return InputWait::Timeout;
}

int FakeSerialPort::inputWaitCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputWaits_;
}

void FakeSerialPort::wakeWaiters() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

void FakeSerialPort::abortWaits(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = on;
    changed_.notify_all();
}

void FakeSerialPort::vanish() {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    changed_.notify_all();
}

ManualClock::TimePoint ManualClock::now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void ManualClock::advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += by;
}

void ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                            TimePoint deadline) {
    // Nothing is logged here and the time stands still; as with any condition variable the wait
    // may end without a notification, so callers must check their condition again.
    if (deadline == kNever) {
        wake.wait(lock);
        return;
    }
    if (duringWait) {
        // now() takes mutex_ itself, so it has to be called before this method locks that mutex
        // below.
        const auto length = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
        lock.unlock();
        const bool happened = duringWait(length);
        lock.lock();
        if (happened) {
            log_.add("woken");
            return;
        }
    }
    std::lock_guard<std::mutex> time(mutex_);
    // duringWait may have advanced the clock. With a deadline 450 ms ahead and 200 ms advanced,
    // "sleep 250" is logged; if the deadline has already passed, nothing is logged and the time
    // does not go back.
    if (deadline > now_) {
        const auto waited = std::chrono::ceil<std::chrono::milliseconds>(deadline - now_);
        log_.add("sleep " + std::to_string(waited.count()));
        now_ = deadline;
    }
}

void TimedClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint deadline) {
    if (deadline != kNever) {
        const auto length = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
        // The guard ends with this block, before the real wait, so that waits() can be called from
        // another thread while the wait lasts.
        std::lock_guard<std::mutex> guard(mutex_);
        waits_.push_back(static_cast<int>(length.count()));
    }
    SteadyWaitClock::waitUntil(lock, wake, deadline);
}

std::vector<int> TimedClock::waits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
}

std::vector<int> TimedClock::longWaits(int floor) const {
    std::vector<int> result;
    // waits() returns a copy, so the filtering runs without the lock.
    for (int wait : waits()) {
        if (wait >= floor) {
            result.push_back(wait);
        }
    }
    return result;
}

void TimedClock::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    waits_.clear();
}

void RecordingMessageBox::show(const std::string& caption, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        captions_.push_back(caption);
    }
    log_.add("box " + text);
}

std::vector<std::string> RecordingMessageBox::texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

std::vector<std::string> RecordingMessageBox::captions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return captions_;
}

void RecordingSysexOut::sendSysex(const std::uint8_t* data, std::size_t size) {
    log_.add("sysex " + hexOf(data, size));
}

DeviceWait FakeDeviceWatch::waitForChange(const std::string& devicePath,
                                          std::chrono::milliseconds) {
    std::unique_lock lock(mutex_);
    // Noted before blocking, so a test can watch waits() to learn that the controller has begun to
    // wait.
    paths_.push_back(devicePath);
    // A signal given before the wait is kept and answers it at once, and taking it clears it for
    // the next wait.
    changed_.wait(lock, [this] { return signalled_.has_value(); });
    const DeviceWait how = *signalled_;
    signalled_.reset();
    return how;
}

void FakeDeviceWatch::signal(DeviceWait how) {
    {
        std::lock_guard lock(mutex_);
        // Holds only the latest signal: a change followed by a wake before anyone waits gives a
        // single Woken.
        signalled_ = how;
    }
    changed_.notify_all();
}

int FakeDeviceWatch::waits() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(paths_.size());
}

std::vector<std::string> FakeDeviceWatch::paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

}  // namespace tessivane::testing
