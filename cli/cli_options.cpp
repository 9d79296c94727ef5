/*
 * Turns the command line into a CliOptions or a one-line error, going through the words once from
 * left to right. Parser::run offers each word to the serial options first, then takes it as the
 * command word or, once there is one, as an argument of that command. A step that fails sets error
 * and ends the run. Rules that depend on several words wait for checkComplete, after the last
 * word.
 */
#include "cli/cli_options.h"

#include <cstddef>
#include <string>
#include <utility>

#include "cli/bounded_number.h"
#include "cli/serial_option_values.h"
#include "gui/screen_png.h"
#include "platform/shown_argument.h"
#include "protocol/key_table.h"
#include "protocol/program_change.h"

namespace tessivane::cli {

namespace {

// How long a program number may be, as the usage and the refusal say it.
const std::string kProgramNumberRule =
    "1 to " + std::to_string(kProgramNumberDigits) + " digits, from 1 up";

}  // namespace

// Built at startup from kProgramNumberRule, which therefore has to stand above it: within one
// source file such objects are initialised in the order they are defined.
const std::string kUsage =
    "usage: tessivane-cli [serial options] COMMAND\n"
    "       tessivane-cli --help | --version\n"
    "\n"
    "commands:\n"
    "  press KEY...           press the unit's keys in the order given (names as in\n"
    "                         hotkeys.ini: Program, SoftKey1, SoftKey1Hold, One, Enter...)\n"
    "  screen --png FILE [--scale N]\n"
    "                         fetch the unit's screen and write it as a 240x64 PNG, or\n"
    "                         enlarged N times (N = 1 to 4), each pixel an N x N block\n"
    "  screen --ascii         fetch the unit's screen and print it in half blocks,\n"
    "                         240 columns by 32 lines\n"
    "  screen --text          fetch the unit's screen and print it in braille,\n"
    "                         120 columns by 16 lines\n"
    "  program NUMBER         load a program by number (" +
    kProgramNumberRule +
    ")\n"
    "\n"
    "serial options (default: the values in settings.ini):\n"
    "  --port NAME            device under /dev (ttyUSB0, pts/3), an absolute path, or COMn\n"
    "  --baud 50..4000000  --databits 5|6|7|8  --stopbits 1|1.5|2\n"
    "  --parity None|Odd|Even|Mark|Space  --flow None|Software|Hardware  (any case)\n"
    "\n"
    "  --log-traffic FILE     append a line to FILE for every message to and from the unit\n"
    "\n"
    "  --help                 show this text\n"
    "  --version              show the program's name and version\n";

namespace {
// Only chooses the wording of an error. A lone "-" and words such as "-5" do not count as options,
// so "-5" is reported as an unexpected argument or an unknown command.
bool looksLikeOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

// State of one pass over the arguments. args is a reference, so the vector must outlive the
// parser; next is the index of the first word not yet taken, and error stays empty until a step
// fails.
struct Parser {
    const std::vector<std::string>& args;
    std::size_t next = 0;
    CliOptions options;
    std::string error;
    bool scaleGiven = false;

    bool atEnd() const { return next >= args.size(); }

    // The next word is the value whatever it looks like: "--log-traffic --help" names a file
    // called --help and shows no help. When a flag is repeated, the later value replaces the
    // earlier one.
    bool takeValue(const std::string& flag, std::optional<std::string>& into) {
        if (atEnd()) {
            error = flag + " needs a value";
            return false;
        }
        into = args[next++];
        return true;
    }

    // The value as the settings spell it, or an error naming what is accepted.
    bool takeSerialValue(const std::string& flag, std::optional<std::string>& into) {
        if (!takeValue(flag, into)) {
            return false;
        }
        // At this point the option holds the raw word. It is replaced below by the checked
        // spelling; on failure it stays raw, which does no harm because parseCommandLine then
        // returns no options.
        CheckedValue checked = checkSerialOption(flag, *into);
        if (!checked.value) {
            error = checked.error;
            return false;
        }
        into = std::move(checked.value);
        return true;
    }

    // One digit, 1 to 4: "02" or "2.0" is refused rather than read loosely.
    bool takeScale(const std::string& flag) {
        std::optional<std::string> value;
        if (!takeValue(flag, value)) {
            return false;
        }
        const auto scale = boundedNumber(*value, kMinScreenPngScale, kMaxScreenPngScale);
        if (!scale) {
            error = flag + " needs 1, 2, 3 or 4, not " + shownArgument(*value);
            return false;
        }
        options.pngScale = static_cast<int>(*scale);
        // Noted apart from the scale itself, so that checkComplete can refuse --scale without
        // --png whichever of the two came first.
        scaleGiven = true;
        return true;
    }

    // Serial options, and the traffic log, may stand before or after the
    // command word.
    bool takeSerialOption(const std::string& word, bool& matched) {
        // Two answers are given: matched says whether the word was one of these flags, and the
        // return value whether parsing may go on. False is returned only for a matched flag with a
        // missing or refused value, so run tests the return value first.
        matched = true;
        if (word == "--port")
            return takeSerialValue(word, options.port);
        if (word == "--baud")
            return takeSerialValue(word, options.baudRate);
        if (word == "--databits")
            return takeSerialValue(word, options.dataBits);
        if (word == "--stopbits")
            return takeSerialValue(word, options.stopBits);
        if (word == "--parity")
            return takeSerialValue(word, options.parity);
        if (word == "--flow")
            return takeSerialValue(word, options.flowControl);
        if (word == "--log-traffic")
            return takeValue(word, options.trafficLogPath);
        matched = false;
        return true;
    }

    // Needs options.command to be set by takeCommandWord. A case that does not know the word
    // breaks out of the switch to the shared error at the end, while a word with a bad value
    // returns with its own error.
    bool takeCommandArgument(const std::string& word) {
        switch (options.command) {
            case Command::Press: {
                auto key = keyIndexByName(word);
                if (!key) {
                    error = "unknown key: " + shownArgument(word);
                    return false;
                }
                // Keys keep their order and repeats are kept, so "press One One" stores two
                // entries.
                options.keys.push_back(*key);
                return true;
            }
            case Command::Screen:
                if (word == "--ascii") {
                    options.ascii = true;
                    return true;
                }
                if (word == "--text") {
                    options.text = true;
                    return true;
                }
                if (word == "--png") {
                    return takeValue(word, options.pngPath);
                }
                if (word == "--scale") {
                    return takeScale(word);
                }
                break;
            case Command::Program:
                // An empty string means no number has been taken yet. A second number falls
                // through to the unexpected argument error; whether the first is valid is checked
                // in checkComplete.
                if (options.programNumber.empty()) {
                    options.programNumber = word;
                    return true;
                }
                break;
            case Command::Help:
            case Command::Version:
                break;
        }
        error = (looksLikeOption(word) ? "unknown option: " : "unexpected argument: ") +
                shownArgument(word);
        return false;
    }

    bool takeCommandWord(const std::string& word) {
        if (word == "press") {
            options.command = Command::Press;
        } else if (word == "screen") {
            options.command = Command::Screen;
        } else if (word == "program") {
            options.command = Command::Program;
        } else {
            error = (looksLikeOption(word) ? "unknown option: " : "unknown command: ") +
                    shownArgument(word);
            return false;
        }
        return true;
    }

    // Runs once after the last word, with error still empty, because every earlier failure has
    // already ended the run.
    bool checkComplete() {
        switch (options.command) {
            case Command::Press:
                if (options.keys.empty())
                    error = "press needs at least one key";
                break;
            case Command::Screen:
                // The first rule broken gives the error. --png may be combined with either text
                // form, so "screen --png a.png --text" passes, while --ascii with --text does not.
                if (!options.ascii && !options.text && !options.pngPath)
                    error = "screen needs --png FILE, --ascii or --text";
                else if (options.ascii && options.text)
                    error = "screen takes --ascii or --text, not both";
                else if (scaleGiven && !options.pngPath)
                    error = "--scale needs --png FILE";
                break;
            case Command::Program:
                if (options.programNumber.empty()) {
                    error = "program needs a number of " + kProgramNumberRule;
                } else if (!isProgramNumber(options.programNumber)) {
                    error = "program needs a number of " + kProgramNumberRule + ", not " +
                            shownArgument(options.programNumber);
                }
                break;
            // For --help and --version run returns without coming here, and takeCommandWord sets
            // neither value, so this is the starting value of options.command: no command word was
            // read.
            case Command::Help:
            case Command::Version:
                error = "no command given (press, screen or program; --help tells more)";
                break;
        }
        return error.empty();
    }

    bool run() {
        // For "--baud 9600 press One Enter", the serial step takes the first two words, "press"
        // becomes the command and sets this flag, and One and Enter go to takeCommandArgument.
        bool haveCommand = false;
        while (!atEnd()) {
            const std::string word = args[next++];
            // Read in order, as getopt would: what follows either of these is
            // not looked at, and a mistake before it is the answer instead.
            if (word == "--help" || word == "-h") {
                // Replaces any command read before and skips checkComplete, so "press --help"
                // shows the help although no key was named.
                options.command = Command::Help;
                return true;
            }
            if (word == "--version") {
                options.command = Command::Version;
                return true;
            }
            bool matched = false;
            // Tried before the command's own words, so these flags work between arguments too, as
            // in "press One --port ttyUSB0 Enter".
            if (!takeSerialOption(word, matched)) {
                return false;
            }
            if (matched) {
                continue;
            }
            if (!haveCommand) {
                if (!takeCommandWord(word)) {
                    return false;
                }
                haveCommand = true;
            } else if (!takeCommandArgument(word)) {
                return false;
            }
        }
        return checkComplete();
    }
};
}  // namespace

// The result holds either options or an error text, not both.
ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    Parser parser{arguments, 0, {}, {}, false};
    if (parser.run()) {
        return {parser.options, {}};
    }
    return {std::nullopt, parser.error};
}

}  // namespace tessivane::cli
