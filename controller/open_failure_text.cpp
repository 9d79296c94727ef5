#include "controller/open_failure_text.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/serial_open_error.h"

namespace tessivane {

namespace {

// Debian gives serial devices to the dialout group. The command goes on a line
// of its own so that it can be copied whole; a new group membership only
// counts from the next login, which users rarely guess.
constexpr const char* kJoinDialoutAdvice =
    "add the user to the dialout group with\n"
    "sudo usermod -aG dialout $USER\n"
    "and log in again";

std::string causeText(std::string_view port, const SerialOpenError& error) {
    const std::string name(port);
    switch (error.cause()) {
        case OpenFailure::InUse:
            return name + " is in use by another program";
        case OpenFailure::NoPermission:
            return "no permission to open " + name + ": " + kJoinDialoutAdvice;
        case OpenFailure::NoSuchDevice:
            return name + " does not exist";
        case OpenFailure::NotASerialDevice:
            return name + " is not a serial device";
        case OpenFailure::NoName:
            return "no serial port is chosen";
        case OpenFailure::NameTooLong:
            return "the port name is longer than the system allows";
        case OpenFailure::Other:
            break;
    }
    if (error.systemError() != 0) {
        return "cannot open " + name + ": " + std::strerror(error.systemError());
    }
    return "cannot open " + name + ": " + error.what();
}

// The port's errors carry errno as a SerialOpenError or a std::system_error.
int systemErrorOf(const std::exception& error) {
    if (const auto* open = dynamic_cast<const SerialOpenError*>(&error)) {
        return open->systemError();
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return system->code().value();
    }
    return 0;
}

// The errors a port gives once it is open, in a user's words; the rest keep
// the system's own.
std::string systemErrorWords(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "no such device";
        case EBUSY:
            return "in use";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EIO:
            return "the device stopped working (input/output error)";
        default:
            return std::strerror(error);
    }
}

}  // namespace

std::string sendFailureCause(std::string_view portName, const std::exception& error) {
    const int system = systemErrorOf(error);
    const std::string cause = system != 0 ? systemErrorWords(system) : error.what();
    return std::string(portName) + ": " + cause;
}

std::string closedPortCause(std::string_view portName, std::string_view openFailure) {
    if (!openFailure.empty()) {
        return std::string(openFailure);
    }
    if (portName.empty()) {
        return "no serial port is chosen";
    }
    return std::string(portName) + " is not open";
}

std::string openFailureCause(std::string_view portName, const std::exception& error) {
    if (const auto* open = dynamic_cast<const SerialOpenError*>(&error)) {
        return causeText(portName, *open);
    }
    return "cannot open " + std::string(portName) + ": " + error.what();
}

std::string openFailureCause(std::string_view portName) {
    return "cannot open " + std::string(portName);
}

}  // namespace tessivane
