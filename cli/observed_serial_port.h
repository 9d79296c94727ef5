// Passes every call to the real port and notes what went out and when bytes
// came, so the command line can tell when its keys have left, when its screen
// request did and when the unit's answer has ended. It also bounds the screen
// requests: the controller asks again by itself after every short reply, and
// a unit that always answers short would otherwise be asked without end.
#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

#include "platform/serial_port.h"

namespace tessivane::cli {

class ObservedSerialPort : public SerialPort {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit ObservedSerialPort(SerialPort& port) : port_(port) {}

    int keyMessagesWritten() const { return keyMessages_.load(); }
    // When a read last brought bytes; nothing before the first.
    std::optional<TimePoint> lastBytesRead() const { return timeOf(lastBytesRead_); }
    // When the first and the latest screen request went out; nothing before.
    std::optional<TimePoint> firstScreenRequest() const { return timeOf(firstScreenRequest_); }
    std::optional<TimePoint> lastScreenRequest() const { return timeOf(lastScreenRequest_); }
    // Screen requests asked for, sent or not.
    int screenRequestsAsked() const { return screenRequests_.load(); }
    // Screen requests after the first `count` are not sent; write() then
    // reports nothing written.
    void limitScreenRequests(int count) { screenRequestLimit_.store(count); }

    void open() override { port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    std::size_t available() override { return port_.available(); }
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override { port_.flush(); }
    InputWait waitForInput(std::chrono::milliseconds limit) override {
        return port_.waitForInput(limit);
    }
    void wakeWaiters() override { port_.wakeWaiters(); }
    void abortWaits(bool on) override { port_.abortWaits(on); }
    void setPort(const std::string& name) override { port_.setPort(name); }
    std::string portName() const override { return port_.portName(); }
    void setBaudrate(std::uint32_t baud) override { port_.setBaudrate(baud); }
    void setBytesize(int dataBits) override { port_.setBytesize(dataBits); }
    void setParity(Parity parity) override { port_.setParity(parity); }
    void setStopbits(StopBits stopBits) override { port_.setStopbits(stopBits); }
    void setFlowcontrol(FlowControl flow) override { port_.setFlowcontrol(flow); }
    void setTimeout(const SerialTimeouts& timeouts) override { port_.setTimeout(timeouts); }

  private:
    using Ticks = std::chrono::steady_clock::rep;
    static constexpr Ticks kNotYet = std::numeric_limits<Ticks>::min();
    static std::optional<TimePoint> timeOf(const std::atomic<Ticks>& ticks);

    SerialPort& port_;
    std::atomic<int> keyMessages_{0};
    std::atomic<int> screenRequests_{0};
    std::atomic<int> screenRequestLimit_{std::numeric_limits<int>::max()};
    std::atomic<Ticks> firstScreenRequest_{kNotYet};
    std::atomic<Ticks> lastScreenRequest_{kNotYet};
    std::atomic<Ticks> lastBytesRead_{kNotYet};
};

}  // namespace tessivane::cli
