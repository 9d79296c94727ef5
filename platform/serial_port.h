// The RS-232 port as the controller uses it. Implemented on serial::Serial
// (serial_port_lib.h) and faked in tests. Every failure is thrown as an
// exception derived from std::exception.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivane {

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits : std::uint8_t { One = 1, Two = 2, OnePointFive = 3 };
enum class FlowControl : std::uint8_t { None = 0, Software = 1, Hardware = 2 };

inline constexpr std::uint32_t kNoInterByteTimeout = 0xFFFFFFFF;

struct SerialTimeouts {
    std::uint32_t interByte = 0;
    std::uint32_t readConstant = 0;
    std::uint32_t readMultiplier = 0;
    std::uint32_t writeConstant = 0;
    std::uint32_t writeMultiplier = 0;

    bool operator==(const SerialTimeouts&) const = default;
};

// How a wait for input ended.
enum class InputWait {
    Ready,    // bytes are waiting to be read
    Timeout,  // the time limit passed
    Woken,    // wakeWaiters, an open or close of the port, or aborted waits
    Gone,     // the device hung up or failed: it will yield nothing more
};

inline constexpr std::chrono::milliseconds kWaitWithoutLimit{-1};

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Bytes waiting to be read; 0 on a closed port.
    virtual std::size_t available() = 0;
    // Appends up to `size` bytes to `buffer`; waits until they have come or the
    // read timeout has passed. Returns the count appended.
    virtual std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) = 0;
    virtual std::size_t write(const std::uint8_t* data, std::size_t size) = 0;
    virtual void flush() = 0;

    // Blocks until bytes are waiting on the open port, the device is gone,
    // `limit` has passed (kWaitWithoutLimit: never), or the wait is woken. On a
    // closed port only a wake or the time limit ends it.
    virtual InputWait waitForInput(std::chrono::milliseconds limit) = 0;
    // Ends the waits for input in progress, or the next one if none is.
    virtual void wakeWaiters() = 0;
    // While on, every wait on the port ends at once: waits for input are
    // woken, reads and writes return what they moved. For shutdown, which
    // must not sit out a read timeout.
    virtual void abortWaits(bool on) = 0;

    // A setting changed on an open port applies at once; on a closed port it is
    // kept for the next open.
    virtual void setPort(const std::string& name) = 0;
    // The name last given to setPort, as the user wrote it.
    virtual std::string portName() const = 0;
    virtual void setBaudrate(std::uint32_t baud) = 0;
    virtual void setBytesize(int dataBits) = 0;  // 5..8
    virtual void setParity(Parity parity) = 0;
    virtual void setStopbits(StopBits stopBits) = 0;
    virtual void setFlowcontrol(FlowControl flow) = 0;
    virtual void setTimeout(const SerialTimeouts& timeouts) = 0;
};

}  // namespace tessivane
