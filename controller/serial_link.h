// Opening the RS-232 link with the user's serial settings.
#pragma once

#include <string_view>

#include "controller/app_settings.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"

namespace tessivane {

inline constexpr const char* kFailedToOpenSerialPort = "Failed to open serial port!";
inline constexpr const char* kErrorInitializingSerial = "Error initializing serial connection!";

StopBits stopBitsFromSetting(std::string_view text);        // "1", "1.5", else two
Parity parityFromSetting(std::string_view text);            // named, else none
FlowControl flowControlFromSetting(std::string_view text);  // named, else none

// (Re)opens the port with the settings; true when it is open afterwards.
// Failures end in a message box.
bool openSerialLink(SerialPort& port, const AppSettings& settings, MessageBox& messageBox);

}  // namespace tessivane
