// Command line of tessivane-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessivane::cli {

enum class Command { Press, Screen, Program, Help, Version };

struct CliOptions {
    Command command = Command::Help;
    // Serial overrides; unset ones come from settings.ini.
    std::optional<std::string> port;
    std::optional<std::string> baudRate;
    std::optional<std::string> dataBits;
    std::optional<std::string> stopBits;
    std::optional<std::string> parity;
    std::optional<std::string> flowControl;
    std::vector<int> keys;  // press: parameter indices in the order given
    std::optional<std::string> pngPath;
    int pngScale = 1;    // the PNG's enlargement, 1 to 4
    bool ascii = false;  // half blocks, 240 x 32 characters
    bool text = false;   // braille, 120 x 16 characters
    std::string programNumber;
    std::optional<std::string> trafficLogPath;
};

struct ParseResult {
    std::optional<CliOptions> options;
    std::string error;  // set when options is empty
};

ParseResult parseCommandLine(const std::vector<std::string>& arguments);

extern const std::string kUsage;

}  // namespace tessivane::cli
