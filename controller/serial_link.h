// Opening the RS-232 link with the user's serial settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "controller/app_settings.h"
#include "platform/message_box.h"
#include "platform/serial_port.h"

namespace tessivane {

inline constexpr const char* kFailedToOpenSerialPort = "Failed to open serial port!";
inline constexpr const char* kErrorInitializingSerial = "Error initializing serial connection!";

// The data bits a serial setting may hold: what the Preferences list offers
// and the command line accepts.
inline constexpr int kFewestDataBits = 5;
inline constexpr int kMostDataBits = 8;

// The texts the serial settings hold, each with the port value it gives: the
// Preferences lists, the command line and the settings reader all use these.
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

// The serial fields of the settings, taken on the thread that owns them, so
// that the thread that opens the port reads nothing shared.
struct SerialLineSettings {
    std::string port;
    std::uint32_t baudRate = 0;
    int dataBits = 0;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::Two;
    FlowControl flowControl = FlowControl::None;
};
SerialLineSettings serialLineSettings(const AppSettings& settings);

// (Re)opens the port with the settings, on the thread that owns the port.
// Empty when it is open afterwards; otherwise what the user is told:
// kFailedToOpenSerialPort, a line break, and the cause in plain words.
std::string reopenSerialPort(SerialPort& port, const SerialLineSettings& line);

// The cause in a failure of reopenSerialPort: its lines after the first, or
// the whole text when it has one line only; empty for an open that worked.
std::string failureCause(std::string_view failure);

// The same before any worker owns the port (start-up, the command line);
// a failure ends in a message box. True when the port is open afterwards.
bool openSerialLink(SerialPort& port, const AppSettings& settings, MessageBox& messageBox);

}  // namespace tessivane
