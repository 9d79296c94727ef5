// Why a serial port could not be opened, kept as a cause the user can act on
// (another program holds it, no permission, no such device...) rather than
// as the system's bare error text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessivane {

enum class OpenFailure : std::uint8_t {
    InUse,             // another program has the port
    NoPermission,      // the user may not open the device
    NoSuchDevice,      // nothing by that name, or its hardware is gone
    NotASerialDevice,  // a file, a folder or a device that is no terminal
    NoName,            // no port name set
    NameTooLong,       // longer than the system takes
    Other,             // see systemError() and what()
};

// Thrown by SerialPort::open when the device cannot be had; like every
// failure of the port, it derives from std::exception.
class SerialOpenError : public std::runtime_error {
  public:
    SerialOpenError(OpenFailure cause, int systemError, const std::string& what)
        : std::runtime_error(what), cause_(cause), systemError_(systemError) {}

    OpenFailure cause() const { return cause_; }
    // The errno behind the failure; 0 when there was none.
    int systemError() const { return systemError_; }

  private:
    OpenFailure cause_;
    int systemError_;
};

}  // namespace tessivane
