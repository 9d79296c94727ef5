// The command line of tessivane-served, one row per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "served/served_options.h"

namespace tessivane::served {
namespace {

// Runs parseServedCommandLine over two tables, one of argument lists it takes and one of lists it
// refuses. A taken line is checked field by field against its row, so a value that lands in the
// wrong option fails too. A refused line is checked by its exact error text and must yield no
// options. Arguments are read from left to right, and the rows pin where the reading stops and
// what it has gathered by then.
struct Taken {
    const char* why;
    std::vector<std::string> args;
    ServedCommand command;
    std::optional<WebRemoteMode> mode;
    std::optional<std::uint16_t> port;
    bool demo;
    std::optional<std::string> trafficLog;
};

// An empty optional means that the option was not given, which differs from a given zero: "--port
// 0" must yield 0, not an empty port. Help and version end the reading on the spot, so "--port 1
// --version --port x" keeps port 1 and never judges the x.
const Taken kTaken[] = {
    {"nothing: settings.ini decides", {}, ServedCommand::Serve, {}, {}, false, {}},
    {"mode and port",
     {"--mode", "network", "--port", "9000"},
     ServedCommand::Serve,
     WebRemoteMode::LocalNetwork,
     9000,
     false,
     {}},
    {"the mode in any case",
     {"--mode", "LOCAL"},
     ServedCommand::Serve,
     WebRemoteMode::ThisComputer,
     {},
     false,
     {}},
    {"the highest port", {"--port", "65535"}, ServedCommand::Serve, {}, 65535, false, {}},
    {"any free port, for tests", {"--port", "0"}, ServedCommand::Serve, {}, 0, false, {}},
    {"the last of two wins",
     {"--port", "1", "--port", "2"},
     ServedCommand::Serve,
     {},
     2,
     false,
     {}},
    {"demo", {"--demo", "--log-traffic", "t.log"}, ServedCommand::Serve, {}, {}, true, "t.log"},
    {"print-link after its overrides",
     {"--mode", "local", "--port", "8800", "--print-link"},
     ServedCommand::PrintLink,
     WebRemoteMode::ThisComputer,
     8800,
     false,
     {}},
    {"help answers whatever follows",
     {"--help", "--bogus"},
     ServedCommand::Help,
     {},
     {},
     false,
     {}},
    {"-h", {"-h"}, ServedCommand::Help, {}, {}, false, {}},
    {"version after good options",
     {"--port", "1", "--version", "--port", "x"},
     ServedCommand::Version,
     {},
     1,
     false,
     {}},
};

TEST(ServedOptionsTest, TakesEachLine) {
    for (const Taken& row : kTaken) {
        SCOPED_TRACE(row.why);
        const auto parsed = parseServedCommandLine(row.args);
        // ASSERT, since the lines below dereference the options. It ends the whole test at this
        // row, so later rows go untried until it passes.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->command, row.command);
        EXPECT_EQ(parsed.options->mode, row.mode);
        EXPECT_EQ(parsed.options->port, row.port);
        EXPECT_EQ(parsed.options->demo, row.demo);
        EXPECT_EQ(parsed.options->trafficLogPath, row.trafficLog);
    }
}

struct Refused {
    std::vector<std::string> args;
    const char* error;  // the whole line
};

// The port rows mark the edge of what is taken: 65535 passes above, 65536 is refused here, as are
// signs, blanks and hex. A quoted value is fitted to one line: the 100000 nines are cut short with
// dots, and the escape byte shows as a question mark. The --print-link rows refuse combinations of
// options that other rows take.
const Refused kRefused[] = {
    {{"--mode"}, "--mode needs a value"},
    {{"--mode", "off"}, "--mode needs local or network, not \"off\""},
    {{"--mode", "lan"}, "--mode needs local or network, not \"lan\""},
    {{"--port"}, "--port needs a value"},
    {{"--port", "65536"}, "--port needs a whole number from 1 to 65535, not \"65536\""},
    {{"--port", "-1"}, "--port needs a whole number from 1 to 65535, not \"-1\""},
    {{"--port", "+80"}, "--port needs a whole number from 1 to 65535, not \"+80\""},
    {{"--port", " 80"}, "--port needs a whole number from 1 to 65535, not \" 80\""},
    {{"--port", "0x50"}, "--port needs a whole number from 1 to 65535, not \"0x50\""},
    {{"--port", ""}, "--port needs a whole number from 1 to 65535, not \"\""},
    // Leading zeros count as digits: six of them are too many, unread.
    {{"--port", "008765"}, "--port needs a whole number from 1 to 65535, not \"008765\""},
    {{"--port", std::string(100000, '9')},
     "--port needs a whole number from 1 to 65535, not "
     "\"9999999999999999999999999999999999999999...\""},
    {{"--log-traffic"}, "--log-traffic needs a value"},
    {{"--bogus"}, "unknown option: \"--bogus\""},
    {{"serve"}, "unexpected argument: \"serve\""},
    {{"--mode", "local", "\x1b[2J"}, "unexpected argument: \"?[2J\""},
    {{"--print-link", "--demo"},
     "--print-link and --demo do not go together: the demo prints its own link"},
    {{"--print-link", "--port", "0"}, "--print-link needs a port that a browser can open, not 0"},
    // A mistake before --help is the answer, as getopt reads the line.
    {{"--port", "x", "--help"}, "--port needs a whole number from 1 to 65535, not \"x\""},
};

TEST(ServedOptionsTest, RefusesEachLineInOneLine) {
    for (const Refused& row : kRefused) {
        SCOPED_TRACE(row.error);
        const auto parsed = parseServedCommandLine(row.args);
        // A refusal leaves the options empty, so a caller cannot go on with a half-read line.
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, row.error);
    }
}

}  // namespace
}  // namespace tessivane::served
