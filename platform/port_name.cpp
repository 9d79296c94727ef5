/*
 * Turns a port name into a device path; the other two functions test that path, so "pts/3" and
 * "/dev/pts/3" are judged alike.
 */
#include "platform/port_name.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace tessivane {

namespace {

constexpr std::string_view kDeviceFolder = "/dev/";

// The number n of "COMn", if `name` is one.
std::optional<unsigned> comPortNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "com";
    // Something must follow the prefix, or digits.front() below would read an empty view.
    if (name.size() <= kPrefix.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) {
            return std::nullopt;
        }
    }
    const std::string_view digits = name.substr(kPrefix.size());
    // Turns away "COM0" as well as "COM01", so the number is at least 1 and the caller's
    // subtraction cannot wrap.
    if (digits.front() == '0') {
        return std::nullopt;
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // "COM3x", or a number too large for unsigned, is no COM port and becomes a name under /dev.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::string devicePathForPortName(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return std::string(name);
    }
    if (const auto number = comPortNumber(name)) {
        return "/dev/ttyS" + std::to_string(*number - 1);
    }
    return std::string(kDeviceFolder) + std::string(name);
}

bool isPseudoTerminalNumber(std::string_view name) {
    return devicePathForPortName(name).rfind("/dev/pts/", 0) == 0;
}

std::string shortPortName(std::string_view name) {
    const std::string path = devicePathForPortName(name);
    // "COM1" comes out as "ttyS0", since the prefix is cut from the resolved path.
    if (path.rfind(kDeviceFolder, 0) == 0) {
        return path.substr(kDeviceFolder.size());
    }
    return path;
}

}  // namespace tessivane
