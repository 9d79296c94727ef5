// Passes every call to the real port and notes what went out, so the command
// line can tell when its keys have left and when the last screen request did.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/serial_port.h"

namespace tessivane::cli {

// Only write() is examined; the other calls go straight through. What it notes is held in atomics,
// so another thread can poll it while messages are being written.
class ObservedSerialPort : public SerialPort {
  public:
    explicit ObservedSerialPort(SerialPort& port) : port_(port) {}

    // Rises by one for each write() that is exactly one key message; a message split over two
    // writes, or joined to another, is not counted.
    int keyMessagesWritten() const { return keyMessages_.load(); }
    // Before the first request this is the clock's epoch, not a time at which anything was sent.
    std::chrono::steady_clock::time_point lastScreenRequest() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(lastScreenRequest_.load()));
    }

    void open() override { port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    std::size_t available() override { return port_.available(); }
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override {
        return port_.read(buffer, size);
    }
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override { port_.flush(); }
    // Waiting and waking are both forwarded, so they meet in the same underlying port.
    InputWait waitForInput(std::chrono::milliseconds limit) override {
        return port_.waitForInput(limit);
    }
    void wakeWaiters() override { port_.wakeWaiters(); }
    void abortWaits(bool on) override { port_.abortWaits(on); }
    void setPort(const std::string& name) override { port_.setPort(name); }
    void setBaudrate(std::uint32_t baud) override { port_.setBaudrate(baud); }
    void setBytesize(int dataBits) override { port_.setBytesize(dataBits); }
    void setParity(Parity parity) override { port_.setParity(parity); }
    void setStopbits(StopBits stopBits) override { port_.setStopbits(stopBits); }
    void setFlowcontrol(FlowControl flow) override { port_.setFlowcontrol(flow); }
    void setTimeout(const SerialTimeouts& timeouts) override { port_.setTimeout(timeouts); }

  private:
    // Not owned: the port must outlive this wrapper.
    SerialPort& port_;
    std::atomic<int> keyMessages_{0};
    // Ticks since the steady clock's epoch, stored as a plain number so that it fits an atomic.
    std::atomic<std::chrono::steady_clock::rep> lastScreenRequest_{0};
};

}  // namespace tessivane::cli
