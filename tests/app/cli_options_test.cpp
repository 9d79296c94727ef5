/*
 * Turns lists of command-line words into calls of parseCommandLine and checks the outcome, which
 * is either filled options or a one-line error text. Most tests walk a table of word lists with
 * the expected field value or error beside each. Where a line should be taken, the options are
 * asserted before a field is read through them, because reading an empty optional is undefined;
 * the error is streamed so that a failure shows the parser's reason. The tests share no state, so
 * a row can be added or moved without affecting another test.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>

#include "platform/shown_argument.h"

namespace tessivane::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliOptions, CommandsAndTheirArguments) {
    // Options may stand before the command, as here, or after it, as in the screen line below, so
    // the parser cannot expect the command to be the first word.
    auto press = parseCommandLine({"--port", "pts/3", "press", "program", "ONE", "SoftKey1Hold"});
    ASSERT_TRUE(press.options) << press.error;
    EXPECT_EQ(press.options->command, Command::Press);
    EXPECT_EQ(press.options->port, "pts/3");
    // Once press is read, the word "program" is a key and not a second command. Three key names
    // therefore give three codes, compared in the order typed, and "ONE" shows that the case of a
    // name does not matter.
    EXPECT_EQ(press.options->keys, (std::vector<int>{7, 24, 17}));

    auto screen = parseCommandLine({"screen", "--png", "out.png", "--baud", "9600", "--ascii"});
    ASSERT_TRUE(screen.options) << screen.error;
    EXPECT_EQ(screen.options->pngPath, "out.png");
    EXPECT_TRUE(screen.options->ascii);
    EXPECT_EQ(screen.options->baudRate, "9600");
    // A flag that was not given stays unset instead of being filled with a default, so the caller
    // can tell "not given" from a chosen value.
    EXPECT_FALSE(screen.options->port.has_value());

    // Serial values and the program number are kept as text, which is why they are compared with
    // strings, while the scale further down is an int.
    auto program = parseCommandLine({"program", "42", "--stopbits", "1", "--parity", "Odd",
                                     "--flow", "Hardware", "--databits", "7"});
    ASSERT_TRUE(program.options) << program.error;
    EXPECT_EQ(program.options->programNumber, "42");
    EXPECT_EQ(program.options->stopBits, "1");
    EXPECT_EQ(program.options->parity, "Odd");
    EXPECT_EQ(program.options->flowControl, "Hardware");
    EXPECT_EQ(program.options->dataBits, "7");

    auto logged = parseCommandLine({"--log-traffic", "traffic.log", "press", "One"});
    ASSERT_TRUE(logged.options) << logged.error;
    EXPECT_EQ(logged.options->trafficLogPath, "traffic.log");

    auto text = parseCommandLine({"screen", "--text"});
    ASSERT_TRUE(text.options) << text.error;
    EXPECT_TRUE(text.options->text);
    EXPECT_FALSE(text.options->ascii);
}

// The line is read in order, as getopt would: --help or --version answers
// whatever comes after it, even what would be refused, and the first of them
// wins; a mistake before it is reported instead. A word that is some
// option's value stays that value.
TEST(CliOptions, HelpAndVersionAnswerWhateverElseIsGiven) {
    const struct {
        Args args;
        Command command;
    } cases[] = {
        {{"--version"}, Command::Version},
        {{"press", "One", "--version"}, Command::Version},
        {{"--version", "press", "Enterr"}, Command::Version},
        {{"--version", "--baud", "9"}, Command::Version},
        {{"--version", "--help"}, Command::Version},
        {{"--help", "--version"}, Command::Help},
        {{"screen", "-h"}, Command::Help},
        {{"--help", "--bogus"}, Command::Help},
    };
    for (const auto& c : cases) {
        const auto result = parseCommandLine(c.args);
        ASSERT_TRUE(result.options) << result.error;
        // The first word only labels a failing row. front() needs a non-empty list, so a row with
        // no words cannot go into this table.
        EXPECT_EQ(result.options->command, c.command) << c.args.front();
    }
    // Both lines hold a word that would answer on its own, but the mistake comes first, so reading
    // stops there and its error is what comes back.
    EXPECT_EQ(parseCommandLine({"press", "Enterr", "--version"}).error, "unknown key: \"Enterr\"");
    EXPECT_EQ(parseCommandLine({"--bogus", "--help"}).error, "unknown option: \"--bogus\"");
    // --port takes the next word whatever it looks like, so "--version" becomes the port name and
    // the command is still press.
    const auto portNamedVersion = parseCommandLine({"--port", "--version", "press", "One"});
    ASSERT_TRUE(portNamedVersion.options) << portNamedVersion.error;
    EXPECT_EQ(portNamedVersion.options->command, Command::Press);
    EXPECT_EQ(portNamedVersion.options->port, "--version");
}

TEST(CliOptions, MistakesAreRefusedWithAReason) {
    // Errors are compared whole, so a change to a message's wording must be made here too. In the
    // last row the escape byte is shown as "?" while the printable "[2J" after it is kept.
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{}, "no command given (press, screen or program; --help tells more)"},
        {{"press"}, "press needs at least one key"},
        {{"press", "Enterr"}, "unknown key: \"Enterr\""},
        {{"screen"}, "screen needs --png FILE, --ascii or --text"},
        {{"screen", "--ascii", "--text"}, "screen takes --ascii or --text, not both"},
        {{"screen", "--png"}, "--png needs a value"},
        {{"screen", "--bogus"}, "unknown option: \"--bogus\""},
        {{"--bogus", "screen"}, "unknown option: \"--bogus\""},
        {{"reboot"}, "unknown command: \"reboot\""},
        {{"--port"}, "--port needs a value"},
        {{"press", "One", "--log-traffic"}, "--log-traffic needs a value"},
        // A long or unprintable argument is shown cut and defused.
        {{"press", std::string(100, 'k')},
         "unknown key: \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\""},
        {{"press", "\x1b[2J"}, "unknown key: \"?[2J\""},
    };
    for (const auto& c : cases) {
        const auto result = parseCommandLine(c.args);
        EXPECT_FALSE(result.options.has_value());
        EXPECT_EQ(result.error, c.error);
    }
}

// Every number on the command line is plain ASCII digits, whatever the
// locale would write: a value taken alone is refused with a sign, space,
// grouping, point, exponent, base prefix or another script's digit about it.
// Bounds are checked before the number is read, so a number of any length is
// refused, never wrapped into range.
TEST(CliOptions, NumbersArePlainDigitsWithinTheirBounds) {
    // Each row says where a number sits in an otherwise valid line, so one list of bad spellings
    // serves every numeric argument. The name in the first field is also the text that the error
    // must contain.
    const struct {
        const char* what;
        Args before;  // the number goes between these
        Args after;
        std::string good;  // taken alone
    } numbers[] = {
        {"--baud", {"--baud"}, {"press", "One"}, "9600"},
        {"--databits", {"--databits"}, {"press", "One"}, "8"},
        {"--scale", {"screen", "--png", "s.png", "--scale"}, {}, "2"},
        {"program", {"program"}, {}, "1234"},
    };
    for (const auto& number : numbers) {
        // Builds the whole line around one value, for example --baud, 9600, press, One. It copies
        // the row's leading words first, so the table stays unchanged for the next value.
        const auto line = [&number](const std::string& value) {
            Args args = number.before;
            args.push_back(value);
            args.insert(args.end(), number.after.begin(), number.after.end());
            return args;
        };
        const std::string& n = number.good;
        // The good value is tried first. Once it is taken in this line, a refusal below can only
        // come from how the number is written, not from the words around it.
        const auto taken = parseCommandLine(line(n));
        ASSERT_TRUE(taken.options) << number.what << " " << n << ": " << taken.error;
        // Every entry is made from the good value or replaces it. For 9600 the wrapping entry is
        // 9600 + 4294967296 = 4294976896, which would come back as 9600 if cut to 32 bits. A
        // hundred leading zeros leave the value the same and are still refused.
        std::vector<std::string> refused = {
            "+" + n,
            "-" + n,
            " " + n,
            n + " ",
            "\t" + n,
            n + "\n",
            n + ".0",
            n + ",0",
            "0x" + n,
            n + "e0",
            n + "\u00a0",  // no-break space
            n + "\u0668",  // ARABIC-INDIC DIGIT EIGHT
            "\uff18",      // FULLWIDTH DIGIT EIGHT
            "",
            std::string(100, '0') + n,
            n + std::string(100, '0'),
            std::to_string(std::stoull(n) + (1ULL << 32)),  // wraps to n in 32 bits
            std::string(10000, '9'),
        };
        // Grouping needs a digit before the last three: 9600 becomes "9,600" and 1234 becomes
        // "1,234". The one-digit values must skip this, because size() - 3 is unsigned and would
        // wrap to a huge position, making substr throw.
        if (n.size() > 3) {
            for (const char* separator : {",", ".", " ", "'", "\u202f"}) {
                refused.push_back(n.substr(0, n.size() - 3) + separator + n.substr(n.size() - 3));
            }
        }
        for (const std::string& value : refused) {
            // The value goes through shownArgument because some of these hold a line break and one
            // is 10,000 digits long.
            SCOPED_TRACE(std::string(number.what) + " " + shownArgument(value));
            const auto result = parseCommandLine(line(value));
            EXPECT_FALSE(result.options.has_value());
            // The message has to name the argument at fault and stay on one line, even when the
            // refused value itself ends in a line break.
            EXPECT_NE(result.error.find(number.what), std::string::npos) << result.error;
            EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        }
    }
}

// The PNG's enlargement is one digit from 1 to 4, and only with --png; the
// screen is written at 1x without it.
TEST(CliOptions, ScaleIsOneToFourWithAPng) {
    // A row is either taken or refused, and a null error marks it as taken. The scale of 0 in
    // refused rows is a filler that is never compared. Since --scale 3 before --png is accepted,
    // the need for --png can only be judged once the whole line has been read. After press,
    // --scale is no option at all, so it is read as a key name.
    const struct {
        Args args;
        int scale;          // when taken
        const char* error;  // when refused
    } cases[] = {
        {{"screen", "--png", "s.png"}, 1, nullptr},
        {{"screen", "--png", "s.png", "--scale", "1"}, 1, nullptr},
        {{"screen", "--scale", "3", "--png", "s.png"}, 3, nullptr},
        {{"screen", "--png", "s.png", "--scale", "4", "--ascii"}, 4, nullptr},
        {{"screen", "--png", "s.png", "--scale", "2", "--scale", "4"},
         4,
         nullptr},  // the last counts
        {{"screen", "--png", "s.png", "--scale", "0"}, 0, "--scale needs 1, 2, 3 or 4, not \"0\""},
        {{"screen", "--png", "s.png", "--scale", "5"}, 0, "--scale needs 1, 2, 3 or 4, not \"5\""},
        {{"screen", "--png", "s.png", "--scale", "-1"},
         0,
         "--scale needs 1, 2, 3 or 4, not \"-1\""},
        {{"screen", "--png", "s.png", "--scale", "02"},
         0,
         "--scale needs 1, 2, 3 or 4, not \"02\""},
        {{"screen", "--png", "s.png", "--scale", "2.0"},
         0,
         "--scale needs 1, 2, 3 or 4, not \"2.0\""},
        {{"screen", "--png", "s.png", "--scale", "2x"},
         0,
         "--scale needs 1, 2, 3 or 4, not \"2x\""},
        {{"screen", "--png", "s.png", "--scale", ""}, 0, "--scale needs 1, 2, 3 or 4, not \"\""},
        {{"screen", "--png", "s.png", "--scale"}, 0, "--scale needs a value"},
        {{"screen", "--ascii", "--scale", "2"}, 0, "--scale needs --png FILE"},
        {{"screen", "--text", "--scale", "2"}, 0, "--scale needs --png FILE"},
        {{"press", "One", "--scale", "2"}, 0, "unknown key: \"--scale\""},
    };
    for (const auto& c : cases) {
        const auto result = parseCommandLine(c.args);
        // A refused row has no options to look at, so the loop moves on before the scale is read.
        if (c.error != nullptr) {
            EXPECT_FALSE(result.options.has_value()) << c.error;
            EXPECT_EQ(result.error, c.error);
            continue;
        }
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.options->pngScale, c.scale);
    }
}

// Only 1 to 8 digits, not all of them 0, are a program number.
TEST(CliOptions, ProgramNumberIsOneToEightDigitsFromOneUp) {
    // The number is handed back as typed: "007" stays "007" and is not shortened to "7". The upper
    // end is set by length, so 99999999 is the largest.
    for (const char* number : {"1", "42", "007", "99999999", "00000001"}) {
        const auto result = parseCommandLine({"program", number});
        ASSERT_TRUE(result.options) << number << ": " << result.error;
        EXPECT_EQ(result.options->programNumber, number);
    }
    const std::string expected = "program needs a number of 1 to 8 digits, from 1 up";
    EXPECT_EQ(parseCommandLine({"program"}).error, expected);
    for (const char* number : {"abc", "-1", "1.5", "0", "000", "123456789", "+1", " 1", "1a", ""}) {
        const auto result = parseCommandLine({"program", number});
        EXPECT_FALSE(result.options.has_value()) << number;
        // An empty number gives the same bare message as a missing one, while "abc" adds the
        // suffix: not "abc".
        EXPECT_EQ(result.error, expected + (*number ? ", not \"" + std::string(number) + "\"" : ""))
            << number;
    }
    // program takes exactly one number, so a second word is refused instead of being ignored or
    // joined to the first.
    EXPECT_EQ(parseCommandLine({"program", "1", "2"}).error, "unexpected argument: \"2\"");
}

// Each serial flag takes only what the link can use, names in any case and
// given back in the settings' spelling; anything else is refused with the
// accepted values, never turned into a default.
TEST(CliOptions, SerialValuesAreCheckedAndNamesTakenInAnyCase) {
    // The stored value is what the options must hold afterwards, so "SPACE" is paired with
    // "Space". The baud rows sit on both sides of each bound: 50 and 4000000 are taken, 49 and
    // 4000001 are not. A port name of PATH_MAX characters is one too long, because the terminating
    // null needs a place as well.
    const struct {
        const char* flag;
        std::string value;
        std::optional<std::string> stored;  // unset: refused
    } cases[] = {
        {"--baud", "115200", "115200"},
        {"--baud", "50", "50"},
        {"--baud", "4000000", "4000000"},
        {"--baud", "0", std::nullopt},
        {"--baud", "-1", std::nullopt},
        {"--baud", "garbage", std::nullopt},
        {"--baud", "49", std::nullopt},
        {"--baud", "4000001", std::nullopt},
        {"--baud", "99999999999999999999", std::nullopt},  // beyond 64 bits
        {"--baud", "9600x", std::nullopt},
        {"--databits", "7", "7"},
        {"--databits", "4", std::nullopt},
        {"--databits", "9", std::nullopt},
        {"--stopbits", "1.5", "1.5"},
        {"--stopbits", "3", std::nullopt},
        {"--stopbits", "one", std::nullopt},
        {"--parity", "odd", "Odd"},
        {"--parity", "SPACE", "Space"},
        {"--parity", "Odd", "Odd"},
        {"--parity", "oddd", std::nullopt},
        {"--flow", "hardware", "Hardware"},
        {"--flow", "rts", std::nullopt},
        {"--port", "/dev/serial/by-id/" + std::string(200, 'a'),
         "/dev/serial/by-id/" + std::string(200, 'a')},
        {"--port", "/dev/pts/1", "/dev/pts/1"},
        {"--port", "", std::nullopt},
        {"--port", std::string(PATH_MAX, 'p'), std::nullopt},  // no room for it whole
        {"--port", "tty\nUSB0", std::nullopt},
    };
    // Only the start of each message is listed, since the refused value follows it. A flag added
    // to the cases needs an entry here and in the map of given values below, or at() throws.
    const std::map<std::string, std::string> accepted = {
        {"--baud", "--baud needs a whole number from 50 to 4000000 (such as 115200), not "},
        {"--databits", "--databits needs 5, 6, 7 or 8, not "},
        {"--stopbits", "--stopbits needs 1, 1.5 or 2, not "},
        {"--parity", "--parity needs None, Odd, Even, Mark or Space, not "},
        {"--flow", "--flow needs None, Software or Hardware, not "},
        {"--port", "--port needs a device name of 1 to 4095 printable characters, not "},
    };
    for (const auto& c : cases) {
        // The value is cut to 30 characters to keep the trace short when a port name runs to
        // thousands.
        SCOPED_TRACE(std::string(c.flag) + " " + c.value.substr(0, 30));
        // The words after the value form a valid command, so a refusal can only be due to the
        // flag's value.
        const auto result = parseCommandLine({c.flag, c.value, "press", "One"});
        if (!c.stored) {
            EXPECT_FALSE(result.options.has_value());
            EXPECT_TRUE(result.error.starts_with(accepted.at(c.flag))) << result.error;
            EXPECT_EQ(result.error.find('\n'), std::string::npos);
            continue;
        }
        ASSERT_TRUE(result.options) << result.error;
        const CliOptions& o = *result.options;
        // Pairs each flag with the field it should fill, so one comparison serves all rows. A
        // value stored in the wrong field leaves the expected one unset and fails.
        const std::map<std::string, std::optional<std::string>> given = {
            {"--baud", o.baudRate}, {"--databits", o.dataBits}, {"--stopbits", o.stopBits},
            {"--parity", o.parity}, {"--flow", o.flowControl},  {"--port", o.port},
        };
        EXPECT_EQ(given.at(c.flag), c.stored);
    }
}

}  // namespace
}  // namespace tessivane::cli
