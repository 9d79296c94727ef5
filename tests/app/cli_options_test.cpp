#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

namespace tessivane::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliOptions, CommandsAndTheirArguments) {
    auto press = parseCommandLine({"--port", "pts/3", "press", "program", "ONE", "SoftKey1Hold"});
    ASSERT_TRUE(press.options) << press.error;
    EXPECT_EQ(press.options->command, Command::Press);
    EXPECT_EQ(press.options->port, "pts/3");
    EXPECT_EQ(press.options->keys, (std::vector<int>{7, 24, 17}));

    auto screen = parseCommandLine({"screen", "--png", "out.png", "--baud", "9600", "--ascii"});
    ASSERT_TRUE(screen.options) << screen.error;
    EXPECT_EQ(screen.options->pngPath, "out.png");
    EXPECT_TRUE(screen.options->ascii);
    EXPECT_EQ(screen.options->baudRate, "9600");
    EXPECT_FALSE(screen.options->port.has_value());

    auto program = parseCommandLine({"program", "42", "--stopbits", "1", "--parity", "Odd",
                                     "--flow", "Hardware", "--databits", "7"});
    ASSERT_TRUE(program.options) << program.error;
    EXPECT_EQ(program.options->programNumber, "42");
    EXPECT_EQ(program.options->stopBits, "1");
    EXPECT_EQ(program.options->parity, "Odd");
    EXPECT_EQ(program.options->flowControl, "Hardware");
    EXPECT_EQ(program.options->dataBits, "7");

    auto help = parseCommandLine({"press", "--help"});
    ASSERT_TRUE(help.options);
    EXPECT_EQ(help.options->command, Command::Help);
}

TEST(CliOptions, MistakesAreRefusedWithAReason) {
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{}, "no command given"},
        {{"press"}, "press needs at least one key"},
        {{"press", "Enterr"}, "unknown key: Enterr"},
        {{"screen"}, "screen needs --png FILE or --ascii"},
        {{"screen", "--png"}, "--png needs a value"},
        {{"program"}, "program needs a number of 1 to 8 characters"},
        {{"program", "123456789"}, "program needs a number of 1 to 8 characters"},
        {{"program", "1", "2"}, "unexpected argument: 2"},
        {{"reboot"}, "unknown command: reboot"},
        {{"--port"}, "--port needs a value"},
    };
    for (const auto& c : cases) {
        const auto result = parseCommandLine(c.args);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_EQ(result.error, c.error);
    }
}

}  // namespace
}  // namespace tessivane::cli
