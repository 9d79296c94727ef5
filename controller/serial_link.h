// Opening the RS-232 link with the user's serial settings.
#pragma once

#include <array>
#include <string_view>

#include "controller/app_settings.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"

namespace tessivane {

inline constexpr const char* kFailedToOpenSerialPort = "Failed to open serial port!";
inline constexpr const char* kErrorInitializingSerial = "Error initializing serial connection!";

// The texts the serial settings hold, each with the port value it gives.
template <class Value>
struct SettingText {
    std::string_view text;
    Value value;
};

inline constexpr std::array<SettingText<StopBits>, 3> kStopBitsTexts{{
    {"1", StopBits::One},
    {"1.5", StopBits::OnePointFive},
    {"2", StopBits::Two},
}};
inline constexpr std::array<SettingText<Parity>, 5> kParityTexts{{
    {"None", Parity::None},
    {"Odd", Parity::Odd},
    {"Even", Parity::Even},
    {"Mark", Parity::Mark},
    {"Space", Parity::Space},
}};
inline constexpr std::array<SettingText<FlowControl>, 3> kFlowControlTexts{{
    {"None", FlowControl::None},
    {"Software", FlowControl::Software},
    {"Hardware", FlowControl::Hardware},
}};

// Exactly as in the tables; any other text gives the default in brackets,
// as settings.ini has always been read.
StopBits stopBitsFromSetting(std::string_view text);        // (two)
Parity parityFromSetting(std::string_view text);            // (none)
FlowControl flowControlFromSetting(std::string_view text);  // (none)

// (Re)opens the port with the settings; true when it is open afterwards.
// Failures end in a message box; one that fails to open reads
// kFailedToOpenSerialPort, a line break, and the cause in plain words.
bool openSerialLink(SerialPort& port, const AppSettings& settings, MessageBox& messageBox);

}  // namespace tessivane
