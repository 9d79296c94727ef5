// The port as the command line lends it to the controller: once the command
// is over it is taken back at once, whatever the controller's worker is
// doing. Reads are made in short slices for that reason; a unit that sends a
// trickle of bytes, or garbage without end, would otherwise keep the worker
// in one transfer, and the program from exiting, for as long as it likes.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/serial_port.h"

namespace tessivane::cli {

class DetachablePort : public SerialPort {
  public:
    explicit DetachablePort(SerialPort& port) : port_(port) {}

    // From now on nothing is read or written: available() is 0, read() takes
    // nothing, write() sends nothing, and a read in progress ends within
    // kReadSlice. Opening, closing and flushing still reach the port.
    void detach() { detached_.store(true); }

    void open() override { port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    std::size_t available() override;
    // Waits as the timeouts last set ask, in slices of at most kReadSlice.
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override { port_.flush(); }
    void setPort(const std::string& name) override { port_.setPort(name); }
    void setBaudrate(std::uint32_t baud) override { port_.setBaudrate(baud); }
    void setBytesize(int dataBits) override { port_.setBytesize(dataBits); }
    void setParity(Parity parity) override { port_.setParity(parity); }
    void setStopbits(StopBits stopBits) override { port_.setStopbits(stopBits); }
    void setFlowcontrol(FlowControl flow) override { port_.setFlowcontrol(flow); }
    void setTimeout(const SerialTimeouts& timeouts) override;

    static constexpr std::chrono::milliseconds kReadSlice{100};

  private:
    SerialPort& port_;
    std::atomic<bool> detached_{false};
    std::mutex timeoutsMutex_;
    SerialTimeouts asked_;  // as the controller set them; guarded by timeoutsMutex_
};

}  // namespace tessivane::cli
