// The RS-232 port as the controller uses it. Implemented on serial::Serial
// (serial_port_lib.h) and faked in tests. Every failure is thrown as an
// exception derived from std::exception.
#pragma once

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

    // A setting changed on an open port applies at once; on a closed port it is
    // kept for the next open.
    virtual void setPort(const std::string& name) = 0;
    virtual void setBaudrate(std::uint32_t baud) = 0;
    virtual void setBytesize(int dataBits) = 0;  // 5..8
    virtual void setParity(Parity parity) = 0;
    virtual void setStopbits(StopBits stopBits) = 0;
    virtual void setFlowcontrol(FlowControl flow) = 0;
    virtual void setTimeout(const SerialTimeouts& timeouts) = 0;
};

}  // namespace tessivane
