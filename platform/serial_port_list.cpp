/*
 * Builds the list of ports from directory names alone. One pass over the device folder sorts names
 * into two groups, which are joined before the by-id names are added. Both folders are read
 * through the same sorting helper, which sets the order within each group.
 */
#include "platform/serial_port_list.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace tessivane {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isRealUart(const SerialPortFolders& folders, const std::string& name) {
    // A missing or non-numeric file fails the extraction, so the port is left out.
    std::ifstream type(folders.sysTty / name / "type");
    int value = 0;
    return static_cast<bool>(type >> value) && value != 0;
}

std::vector<std::string> sortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range, so a missing by-id
    // folder adds no names.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // ttyS2 before ttyS10: shorter names first, then by text.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

}  // namespace

std::vector<std::string> listSerialPorts(const SerialPortFolders& folders) {
    std::vector<std::string> uarts;
    std::vector<std::string> usb;
    for (const std::string& name : sortedNames(folders.dev)) {
        if (startsWith(name, "ttyS") && isRealUart(folders, name)) {
            uarts.push_back((folders.dev / name).string());
        } else if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM")) {
            // Both kinds share one order by length, then text: ttyACM0, ttyUSB0, ttyACM10.
            usb.push_back((folders.dev / name).string());
        }
    }
    std::vector<std::string> ports = std::move(uarts);
    ports.insert(ports.end(), usb.begin(), usb.end());
    const std::filesystem::path byId = folders.dev / "serial" / "by-id";
    for (const std::string& name : sortedNames(byId)) {
        ports.push_back((byId / name).string());
    }
    return ports;
}

}  // namespace tessivane
