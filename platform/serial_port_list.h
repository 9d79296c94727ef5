// The serial devices a user can pick in the Port list.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessivane {

struct SerialPortFolders {
    std::filesystem::path dev = "/dev";
    std::filesystem::path sysTty = "/sys/class/tty";
};

// Absolute paths, sorted by name within each kind: the ttyS ports the kernel
// found hardware for, then ttyUSB and ttyACM, then the stable names under
// /dev/serial/by-id. Nothing is opened: a ttyS port counts as real when its
// sysfs "type" is not 0 (unknown), which the kernel sets for ports without
// a UART behind them.
std::vector<std::string> listSerialPorts(const SerialPortFolders& folders = {});

}  // namespace tessivane
