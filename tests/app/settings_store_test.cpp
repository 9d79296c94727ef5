/*
 * Checks how an AppSettings record travels to settings.ini and back through writeSettingsFile and
 * readSettingsFile. The fixture gives a test its own temporary folder. Most tests put raw text at
 * path_, read it into a record, perhaps change a field, write the record and then compare the
 * file's bytes, one key or its inode and permissions. Two rules run through the cases: what the
 * reader takes for missing, oversized or malformed values, and that the writer edits the existing
 * text instead of laying the file out afresh. Where a test needs another user, a fresh trace
 * setting or a sudden death, the store runs in a child process and the parent judges the outcome.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "platform/atomic_file.h"
#include "platform/ini_profile.h"
#include "tests/support/hostile_files.h"
#include "tests/support/locale_in_use.h"

namespace tessivane {
namespace {

// Compared byte for byte, so the order of sections and keys and the blank lines between sections
// are part of what is tested. These are the values of a default-constructed record, which are not
// the values a missing key reads as: disableoutput is 1 here, but a file without that key reads as
// 0.
const char* const kDefaultFile =
    "[audio]\n"
    "driver=0\n"
    "indev=Default Device\n"
    "outdev=Default Device\n"
    "in1=1\n"
    "in2=2\n"
    "out1=1\n"
    "out2=2\n"
    "monoinput=0\n"
    "disableoutput=1\n"
    "iovs=512\n"
    "sigvs=32\n"
    "sr=44100\n"
    "\n"
    "[serial]\n"
    "port=COM3\n"
    "baudrate=115200\n"
    "databits=8\n"
    "stopbits=2\n"
    "flowcontrol=None\n"
    "parity=None\n"
    "\n"
    "[sysex]\n"
    "deviceid=1\n"
    "\n"
    "[communication]\n"
    "mode=NONE\n"
    "screenrequestdelay=100\n"
    "\n"
    "[hotkeys]\n"
    "enabled=1\n"
    "onfocus=1\n"
    "\n"
    "[screenupdate]\n"
    "IDC_SCREEN_UPDATE_ON_NUMS=0\n"
    "IDC_SCREEN_UPDATE_ON_UPDWN=1\n"
    "IDC_SCREEN_UPDATE_ON_CXL=1\n"
    "IDC_SCREEN_UPDATE_ON_ENT=1\n"
    "IDC_SCREEN_UPDATE_ON_SOFT=1\n"
    "IDC_SCREEN_UPDATE_ON_CURSOR=1\n"
    "IDC_SCREEN_UPDATE_ON_SELECT=1\n"
    "IDC_SCREEN_UPDATE_ON_PARAM=1\n"
    "IDC_SCREEN_UPDATE_ON_PROGRAM=1\n"
    "IDC_SCREEN_UPDATE_ON_PROC=1\n"
    "IDC_SCREEN_UPDATE=1\n"
    "\n"
    "[midi]\n"
    "indev=off\n"
    "outdev=off\n"
    "inchan=0\n"
    "outchan=0\n"
    "\n"
    "[global]\n"
    "ontop=0\n"
    "\n"
    "[update]\n"
    "host=brindlewick.example\n"
    "\n"
    "[follow]\n"
    "enabled=0\n"
    "\n"
    "[webremote]\n"
    "mode=off\n"
    "port=8765\n"
    "token=\n";

// Every field away from its record default, texts at full capacity.
AppSettings changedSettings() {
    AppSettings s;
    // Flags are inverted, not set to a fixed value, so they end up away from their defaults
    // whichever way those lie. The list holds pointers into s, which is why the loop over updateOn
    // must bind by reference: the address of a copy would leave the record unchanged.
    std::vector<Flag*> flags = {&s.screenUpdateEnabled, &s.hotkeysEnabled, &s.hotkeysOnFocusOnly,
                                &s.alwaysOnTop, &s.followUnit};
    for (Flag& group : s.updateOn) {
        flags.push_back(&group);
    }
    for (Flag* flag : flags) {
        *flag = flag->get() ? 0 : 1;
    }
    s.mode = "SERIAL";
    s.sysexDeviceId = "99";
    s.serialPort = "/dev/ttyS9";
    s.baudRate = "9600";
    s.dataBits = "7";
    s.stopBits = "1.5";
    s.flowControl = "Hardware";
    s.parity = "Space";
    s.audioDriver = 1;
    // 99 characters is what a longer device name is cut to on reading, so one more character here
    // would break the round trip.
    s.audioInDevice = std::string(99, 'i');
    s.audioOutDevice = std::string(99, 'o');
    s.sampleRate = "96000";
    s.ioVectorSize = "1024";
    s.signalVectorSize = "64";
    s.audioIn1 = 3;
    s.audioIn2 = 4;
    s.audioOut1 = 5;
    s.audioOut2 = 65535;
    s.monoInput = 1;
    s.disableOutput = 0;
    s.midiInDevice = "H8000 In";
    s.midiOutDevice = "H8000 Out";
    s.midiInChannel = 16;
    s.midiOutChannel = 9;
    // A negative delay is stored as its unsigned 32-bit pattern, so -250 goes into the file as
    // 4294967046 and must come back as -250.
    s.screenRequestDelay = -250;
    s.updateHost = "127.0.0.1:8080";
    s.webRemoteMode = "network";
    s.webRemotePort = 65535;
    // The reader takes a token only as 32 lowercase hexadecimal digits. Any other text would read
    // back as empty and fail the comparison of whole records.
    s.webRemoteToken = "0123456789abcdef0123456789abcdef";
    return s;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be a mutable string, and folder_ may be set only after the call has succeeded.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ / "settings.ini";
    }
    // Removes the folder with its contents, which also covers the test that makes a directory at
    // path_. A child that leaves through std::exit never gets here and has to remove its own
    // folder.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Truncates and rewrites the file in place, so an existing file keeps its inode and
    // permissions. The temporary stream closes at the end of the statement, so the text is in the
    // file before the next line runs. Binary mode keeps line ends as given.
    void writeRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string readRaw() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Starts from a fresh record and drops the returned error, so an unreadable file shows up here
    // only as fields holding their missing-key values. Tests that care about the error call
    // readSettingsFile themselves.
    AppSettings readBack() const {
        AppSettings settings;
        readSettingsFile(settings, path_);
        return settings;
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

TEST_F(SettingsStoreTest, FirstWriteFromDefaultsLaysOutTheWholeFile) {
    ASSERT_TRUE(writeSettingsFile(AppSettings{}, path_));
    EXPECT_EQ(readRaw(), kDefaultFile);
}

TEST_F(SettingsStoreTest, EveryFieldSurvivesWriteAndRead) {
    const AppSettings changed = changedSettings();
    ASSERT_TRUE(writeSettingsFile(changed, path_));
    EXPECT_TRUE(readBack() == changed);

    // A second write over the complete file changes values only.
    ASSERT_TRUE(writeSettingsFile(AppSettings{}, path_));
    EXPECT_EQ(readRaw(), kDefaultFile);
}

TEST_F(SettingsStoreTest, MissingKeysTakeTheirMissingDefaults) {
    writeRaw("[communication]\nmode=SERIAL\n");
    AppSettings settings;
    readSettingsFile(settings, path_);

    // Begins with the record defaults and then names the fields for which an absent key means
    // something else: Numbers reads as 1 instead of 0, disableOutput as 0 instead of 1, and the
    // MIDI devices as "no input" and "no output" instead of "off". A new field with two different
    // defaults has to be added here.
    AppSettings expected;
    expected.mode = "SERIAL";
    expected.updateOn[UpdateGroup::Numbers] = 1;
    expected.disableOutput = 0;
    expected.midiInDevice = "no input";
    expected.midiOutDevice = "no output";
    EXPECT_TRUE(settings == expected);

    ASSERT_TRUE(writeSettingsFile(settings, path_));
    // Builds the expected text from the default file. The section the user already had stays first
    // and gains its missing key, while the absent sections follow in their usual order. So
    // [communication] is cut from its default place and put in front with mode=SERIAL.
    std::string rewritten = kDefaultFile;
    const std::string communication = "[communication]\nmode=NONE\nscreenrequestdelay=100\n\n";
    rewritten.erase(rewritten.find(communication), communication.size());
    rewritten = "[communication]\nmode=SERIAL\nscreenrequestdelay=100\n\n" + rewritten;
    // Each replacement hits the first match. That is right for "indev=off" and "outdev=off",
    // because the [audio] keys of the same names hold "Default Device" and so do not match; only
    // the [midi] lines change.
    for (const auto& [from, to] :
         {std::pair{"IDC_SCREEN_UPDATE_ON_NUMS=0", "IDC_SCREEN_UPDATE_ON_NUMS=1"},
          {"disableoutput=1", "disableoutput=0"},
          {"indev=off", "indev=no input"},
          {"outdev=off", "outdev=no output"}}) {
        rewritten.replace(rewritten.find(from), std::string(from).size(), to);
    }
    EXPECT_EQ(readRaw(), rewritten);
}

// An editor that saves UTF-8 with a byte-order mark puts it before the first
// section. Read and written back, such a file is the one without the mark,
// behind the mark.
TEST_F(SettingsStoreTest, AByteOrderMarkHidesNoSectionAndStaysInFront) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string stored =
        "[communication]\r\nmode=SERIAL\r\nscreenrequestdelay=250\r\n\r\n[global]\r\nontop=1\r\n";
    // Indexed by the loop's bool: element 0 is the result without the mark, element 1 the result
    // with it.
    std::string written[2];
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "with the mark" : "without");
        writeRaw((marked ? mark : "") + stored);
        AppSettings settings = readBack();
        EXPECT_EQ(settings.mode, "SERIAL");
        EXPECT_EQ(settings.screenRequestDelay.get(), 250);
        EXPECT_EQ(settings.alwaysOnTop.get(), 1);
        settings.mode = "MIDI";
        ASSERT_TRUE(writeSettingsFile(settings, path_));
        written[marked] = readRaw();
    }
    EXPECT_TRUE(written[true].starts_with(mark + "[communication]\nmode=MIDI\n")) << written[true];
    // The expected section name begins at offset 3, right after the three bytes of the mark.
    // Searching from offset 4 passes over it, so any hit is a duplicate section, which a writer
    // would add if the mark hid the first one.
    EXPECT_EQ(written[true].find("[communication]", mark.size() + 1), std::string::npos)
        << "a second [communication]";
    EXPECT_EQ(written[true], mark + written[false]);
}

// Numbers meet the file through no locale: a German decimal comma or '.'
// thousands separator in the text would read back as another number.
TEST_F(SettingsStoreTest, NumbersReadAndWriteTheSameUnderEveryLocale) {
    const AppSettings changed = changedSettings();
    std::string writtenInC;
    for (const char* locale : testing::kEveryLocale) {
        SCOPED_TRACE(locale);
        const testing::LocaleInUse inUse(locale);
        ASSERT_EQ(inUse.failure(), "");
        // Without the removal, the file from the previous locale would already hold these values,
        // the writer would leave it alone, and the comparison below would only look at the old
        // text again.
        std::filesystem::remove(path_);
        ASSERT_TRUE(writeSettingsFile(changed, path_));
        EXPECT_TRUE(readBack() == changed);
        // The first locale in the list supplies the reference text, and the later ones must match
        // it byte for byte.
        if (writtenInC.empty()) {
            writtenInC = readRaw();
        } else {
            EXPECT_EQ(readRaw(), writtenInC);
        }
    }
}

TEST_F(SettingsStoreTest, UnreadableFileReadsAsAllMissing) {
    AppSettings settings;
    EXPECT_FALSE(readSettingsFile(settings, path_)) << "a missing file is no failure";
    // With a directory in the file's place the read reports an error, yet the record is still
    // filled with the missing-key values, so a caller that goes on after the error has a complete
    // record. Both writes must then fail: one would have to replace a directory, the other has no
    // folder to write into.
    std::filesystem::create_directory(path_);
    EXPECT_EQ(readSettingsFile(settings, path_), std::errc::is_a_directory);
    EXPECT_EQ(settings.midiInDevice, "no input");
    EXPECT_EQ(settings.updateOn[UpdateGroup::Numbers].get(), 1);
    EXPECT_FALSE(writeSettingsFile(settings, path_));
    EXPECT_FALSE(writeSettingsFile(settings, folder_ / "missing" / "settings.ini"));
}

// Over the size limit the file is not read at all, nor written over by a
// later save: the user may still want what is in it.
TEST_F(SettingsStoreTest, FileOfFiftyMegabytesIsNeitherReadNorReplaced) {
    testing::writeFiftyMegabytes(path_, "[global]\nontop=1\n");
    const testing::FileOutline before = testing::outlineOf(path_);
    AppSettings settings;
    EXPECT_EQ(readSettingsFile(settings, path_), std::errc::file_too_large);
    // The file begins with ontop=1, so 0 shows that not even its first lines were taken.
    EXPECT_EQ(settings.alwaysOnTop.get(), 0);
    // Gives the writer a real change. A write with nothing to change reports success without
    // touching the file, and that would not show the refusal.
    settings.alwaysOnTop = 1;
    EXPECT_FALSE(writeSettingsFile(settings, path_));
    EXPECT_TRUE(testing::outlineOf(path_) == before);
}

// Root reads any file, so the reader without permission is a child that has
// become nobody. The folder is open to everybody: only the store's own rule
// keeps it from replacing a file it could not read.
TEST_F(SettingsStoreTest, FileWithoutReadPermissionIsNeverReplaced) {
    writeRaw("[serial]\nport=/dev/ttyUSB0\n");
    std::filesystem::permissions(path_, std::filesystem::perms::none);
    std::filesystem::permissions(folder_, std::filesystem::perms::all);
    const pid_t child = ::fork();
    // The child reports only through its exit status, and leaves by _exit so that it does not run
    // the parent's exit handlers or flush output buffers copied by the fork.
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group has to go first: once the user id is no longer root, setgid would be refused.
        // When the tests do not run as root the child stays the same user, because a file without
        // any permission bits is closed to its owner too.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        AppSettings settings;
        const bool refusedRead = static_cast<bool>(readSettingsFile(settings, path_));
        // After the failed read the record holds missing-key values, not the user's port. Writing
        // it would lose /dev/ttyUSB0, which is why the store has to refuse here even though the
        // folder's permissions would allow a replacement.
        const bool refusedWrite = !writeSettingsFile(settings, path_);
        ::_exit(refusedRead && refusedWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the file was read or replaced; 2: could not become nobody";
    // The parent needs read permission again before it can compare the text. The permissions were
    // changed on the path, so this works on whichever file the child left there.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    EXPECT_EQ(readRaw(), "[serial]\nport=/dev/ttyUSB0\n");
}

TEST_F(SettingsStoreTest, WriteKeepsOtherContent) {
    writeRaw("; kept\n[global]\nontop=1\ntheme=dark\n\n[extra]\nfoo=bar\n");
    ASSERT_TRUE(writeSettingsFile(AppSettings{}, path_));
    const std::string text = readRaw();
    // Existing keys change where they stand, while the comment, the unknown key theme and the
    // unknown section stay in place. Missing sections are appended after the last one with a blank
    // line between, so only the start of the text is compared.
    EXPECT_TRUE(
        text.starts_with("; kept\n[global]\nontop=0\ntheme=dark\n\n[extra]\nfoo=bar\n\n[audio]\n"))
        << text;
}

// The atomic replace gives the file a new inode: an unchanged inode is a file
// left alone. Only a file that lacks something is written.
TEST_F(SettingsStoreTest, AFileThatHoldsEveryFieldIsNotWrittenAgain) {
    struct Case {
        const char* what;
        std::function<void(AppSettings&)> change;
        bool dropAKey;
        bool written;
    };
    const Case cases[] = {
        {"the same settings", [](AppSettings&) {}, false, false},
        {"a changed field", [](AppSettings& s) { s.alwaysOnTop = 1; }, false, true},
        {"a key missing", [](AppSettings&) {}, true, true},
    };
    for (const Case& c : cases) {
        // Brings the file back to the complete default text before each case, so a change made by
        // the previous case does not carry over.
        ASSERT_TRUE(writeSettingsFile(AppSettings{}, path_));
        if (c.dropAKey) {
            std::string text = readRaw();
            const std::size_t key = text.find("ontop=0\n");
            ASSERT_NE(key, std::string::npos);
            writeRaw(text.erase(key, std::string_view("ontop=0\n").size()));
        }
        // Taken after the raw edit and right before the write under test. A replacement is made
        // while the old file still exists, so the two cannot share an inode number, and a
        // differing number does mean a new file.
        struct stat before {};
        ASSERT_EQ(::stat(path_.c_str(), &before), 0);
        AppSettings settings;
        c.change(settings);
        ASSERT_TRUE(writeSettingsFile(settings, path_)) << c.what;
        struct stat after {};
        ASSERT_EQ(::stat(path_.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.written) << c.what;
        EXPECT_TRUE(readBack() == settings) << c.what;
    }
}

TEST_F(SettingsStoreTest, ModeCallbackRunsBetweenSerialKeysAndTheRest) {
    // The sections stand in the opposite order to the one the reader follows: [global] and
    // [communication] come before [serial]. What the callback sees therefore depends on the
    // reader's own order, not on the file's.
    writeRaw(
        "[global]\nontop=1\n[communication]\nscreenrequestdelay=250\nmode=SERIAL\n"
        "[serial]\nport=COM7\n");
    int calls = 0;
    AppSettings seen;
    AppSettings settings;
    readSettingsFile(settings, path_, [&](const AppSettings& soFar) {
        ++calls;
        seen = soFar;
    });
    EXPECT_EQ(calls, 1);
    // At the time of the callback the serial keys, the mode and the MIDI devices have been read.
    // The delay and ontop still show their record defaults, 100 and 0, although the file says 250
    // and 1; they are filled in only after the callback returns. Code run from the callback must
    // not rely on those two.
    EXPECT_EQ(seen.serialPort, "COM7");
    EXPECT_EQ(seen.mode, "SERIAL");
    EXPECT_EQ(seen.midiInDevice, "no input");
    EXPECT_EQ(seen.screenRequestDelay.get(), 100);
    EXPECT_EQ(seen.alwaysOnTop.get(), 0);
    EXPECT_EQ(settings.screenRequestDelay.get(), 250);
    EXPECT_EQ(settings.alwaysOnTop.get(), 1);
}

// The longest delay the dialog takes is also the longest read from the file:
// a larger value is read as it, and the next write puts it in the file.
TEST_F(SettingsStoreTest, ADelayAboveTheLongestIsReadAsTheLongest) {
    struct Case {
        std::string stored;
        std::int32_t read;
        std::string written;
    };
    // The limit applies to the signed value. 10001 becomes 10000, but 2147483648 is 2^31, which as
    // a signed 32-bit number is the lowest one and so passes under the limit. Its text is kept, as
    // is "-5", because both still read as the field.
    const Case cases[] = {
        {"10000", 10000, "10000"},
        {"10001", 10000, "10000"},
        {"2147483647", 10000, "10000"},
        {"-5", -5, "-5"},
        {"2147483648", INT32_MIN, "2147483648"},  // the pattern of the lowest: negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeRaw("[communication]\nscreenrequestdelay=" + c.stored + "\n");
        const AppSettings settings = readBack();
        EXPECT_EQ(settings.screenRequestDelay.get(), c.read);
        ASSERT_TRUE(writeSettingsFile(settings, path_));
        EXPECT_EQ(IniProfile::load(path_)->find("communication", "screenrequestdelay"), c.written);
    }
}

// The trace is read from the environment once per process: the reading runs
// in a child started afresh with the trace on, and its stderr is matched.
TEST_F(SettingsStoreTest, ADelayReadAsTheLongestIsTraced) {
    // In this style the child starts the test program again and runs this test from its beginning.
    // It therefore has its own SetUp, its own folder and its own first look at the environment,
    // where a plain fork would inherit a trace setting already read. The flag must be set before
    // EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeRaw("[communication]\nscreenrequestdelay=2147483647\n");
    ::setenv("TESSIVANE_TRACE", "1", 1);
    EXPECT_EXIT(
        {
            const std::int32_t read = readBack().screenRequestDelay.get();
            std::filesystem::remove_all(folder_);  // the child's own folder
            std::exit(read == 10000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "screenrequestdelay=2147483647 is above 10000 ms; taken as 10000");
    ::unsetenv("TESSIVANE_TRACE");
}

// Reading follows the rule of the field's kind; the start-up write that
// follows the read leaves the key's text exactly as the user wrote it.
struct ValueCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters and digits.
    const char* name;
    const char* section;
    const char* key;
    // Serves twice: as the text put into the file, and as the text that must still be there after
    // the write.
    std::string stored;
    // Picks the field and turns it into text, so that flags, words, delays and strings can share
    // one comparison. It is a plain function pointer, so the lambdas in the list cannot capture
    // anything.
    std::string (*field)(const AppSettings&);
    std::string read;
};

class SettingsValueTest : public SettingsStoreTest,
                          public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValueTest, ReadsByTheRuleOfItsKindAndIsWrittenBackUnchanged) {
    const ValueCase& c = GetParam();
    writeRaw("[" + std::string(c.section) + "]\n" + c.key + "=" + c.stored + "\n");
    const AppSettings settings = readBack();
    EXPECT_EQ(c.field(settings), c.read);

    // The file has a single key, so this write really happens and adds the missing ones. The key
    // under test must come through it untouched: ontop=7 reads as 1 and stays "7", and a device
    // name of 120 characters reads as 99 but keeps its 120 in the file.
    ASSERT_TRUE(writeSettingsFile(settings, path_));
    const auto profile = IniProfile::load(path_);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->find(c.section, c.key), c.stored);
    EXPECT_EQ(c.field(readBack()), c.read);
}

std::string number(unsigned value) {
    return std::to_string(value);
}

const std::string kByIdPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The numbers follow from the width of the field. 65537 is 65536 + 1, so its low 16 bits are 1; -1
// in 16 bits is 65535; 4294967291 is 2^32 - 5, which as a signed 32-bit value is -5. Texts that
// are too long lose their end: 115200123456 keeps its first nine characters, and a port keeps
// PATH_MAX - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValueTest,
    ::testing::Values(
        ValueCase{"FlagAnyNonZeroIsOne", "global", "ontop", "7",
                  [](const AppSettings& s) { return number(s.alwaysOnTop); }, "1"},
        ValueCase{"FlagNegativeIsOne", "hotkeys", "enabled", "-1",
                  [](const AppSettings& s) { return number(s.hotkeysEnabled); }, "1"},
        ValueCase{"FlagZero", "screenupdate", "IDC_SCREEN_UPDATE_ON_PROC", "0",
                  [](const AppSettings& s) { return number(s.updateOn[UpdateGroup::Processor]); },
                  "0"},
        ValueCase{"FlagText", "screenupdate", "IDC_SCREEN_UPDATE", "yes",
                  [](const AppSettings& s) { return number(s.screenUpdateEnabled); }, "0"},
        ValueCase{"WordFlagKeepsMonoInput", "audio", "monoinput", "1",
                  [](const AppSettings& s) { return number(s.monoInput); }, "1"},
        ValueCase{"WordFlagAnyNonZeroIsOne", "audio", "disableoutput", "2",
                  [](const AppSettings& s) { return number(s.disableOutput); }, "1"},
        ValueCase{"WordKeepsLow16Bits", "midi", "inchan", "65537",
                  [](const AppSettings& s) { return number(s.midiInChannel); }, "1"},
        ValueCase{"WordOfNegative", "audio", "out2", "-1",
                  [](const AppSettings& s) { return number(s.audioOut2); }, "65535"},
        ValueCase{"WordInHex", "audio", "driver", "0x1",
                  [](const AppSettings& s) { return number(s.audioDriver); }, "1"},
        ValueCase{"DelayNegative", "communication", "screenrequestdelay", "-5",
                  [](const AppSettings& s) { return std::to_string(s.screenRequestDelay); }, "-5"},
        ValueCase{"DelayPatternReadsNegative", "communication", "screenrequestdelay", "4294967291",
                  [](const AppSettings& s) { return std::to_string(s.screenRequestDelay); }, "-5"},
        ValueCase{"ShortTextKeepsNine", "serial", "baudrate", "115200123456",
                  [](const AppSettings& s) { return s.baudRate.str(); }, "115200123"},
        ValueCase{"LongTextKeeps99", "audio", "indev", std::string(120, 'd'),
                  [](const AppSettings& s) { return s.audioInDevice.str(); }, std::string(99, 'd')},
        ValueCase{"PortAbsolutePath", "serial", "port", "/dev/ttyUSB0",
                  [](const AppSettings& s) { return s.serialPort.str(); }, "/dev/ttyUSB0"},
        ValueCase{"PortById", "serial", "port", kByIdPort,
                  [](const AppSettings& s) { return s.serialPort.str(); }, kByIdPort},
        ValueCase{"PortOfPathMaxMinusOne", "serial", "port", std::string(PATH_MAX - 1, 'p'),
                  [](const AppSettings& s) { return s.serialPort.str(); },
                  std::string(PATH_MAX - 1, 'p')},
        ValueCase{"PortBeyondAnyPathIsCut", "serial", "port", std::string(PATH_MAX + 10, 'p'),
                  [](const AppSettings& s) { return s.serialPort.str(); },
                  std::string(PATH_MAX - 1, 'p')},
        ValueCase{"ModeKeptAsRead", "communication", "mode", "sysex",
                  [](const AppSettings& s) { return s.mode.str(); }, "sysex"},
        ValueCase{"UpdateHostWithPort", "update", "host", "updates.example:8080",
                  [](const AppSettings& s) { return s.updateHost.str(); }, "updates.example:8080"},
        ValueCase{"EmptyText", "sysex", "deviceid", "",
                  [](const AppSettings& s) { return s.sysexDeviceId.str(); }, ""}),
    [](const auto& info) { return info.param.name; });

// A field that no longer reads as the key's text replaces it, in the form of
// its kind.
TEST_F(SettingsStoreTest, ChangedFieldReplacesTheKeysText) {
    struct Case {
        const char* section;
        const char* key;
        std::string stored;
        void (*change)(AppSettings&);
        std::string written;
    };
    // In each row the new field value differs from what the stored text reads as. 65537 reads as
    // 1, so setting the channel to 2 replaces the text with "2". A delay of -5 is written as
    // 4294967291 here, whereas a "-5" typed by the user would have been kept.
    const Case cases[] = {
        {"global", "ontop", "7", [](AppSettings& s) { s.alwaysOnTop = 0; }, "0"},
        {"global", "ontop", "0", [](AppSettings& s) { s.alwaysOnTop = 1; }, "1"},
        {"communication", "screenrequestdelay", "100",
         [](AppSettings& s) { s.screenRequestDelay = -5; }, "4294967291"},
        {"midi", "inchan", "65537", [](AppSettings& s) { s.midiInChannel = 2; }, "2"},
        {"serial", "port", "COM3", [](AppSettings& s) { s.serialPort = kByIdPort; }, kByIdPort},
        {"audio", "indev", std::string(120, 'd'),
         [](AppSettings& s) { s.audioInDevice = "USB Audio"; }, "USB Audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.substr(0, 20));
        writeRaw("[" + std::string(c.section) + "]\n" + c.key + "=" + c.stored + "\n");
        AppSettings settings = readBack();
        c.change(settings);
        ASSERT_TRUE(writeSettingsFile(settings, path_));
        EXPECT_EQ(IniProfile::load(path_)->find(c.section, c.key), c.written);
    }
}

// The web remote's keys decide who may press keys on the unit: only what the
// program writes is taken, and anything else reads as the default (off, 8765,
// no token). Like every key, one that reads as the field is written back as
// the user wrote it.
TEST_F(SettingsStoreTest, WebRemoteValuesAreTakenOnlyInTheFormTheProgramWrites) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    std::string upper = token;
    // Changes only the letters a to f, so the copy differs from an accepted token in case alone
    // and shows that uppercase digits are refused.
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        const char* key;
        std::string stored;
        const char* mode;
        std::uint16_t port;
        std::string token;
    };
    // Each row sets one key and checks all three fields, so a refused value must not disturb the
    // other two. Ports are judged before they are narrowed: 65616 would be 80 in 16 bits but reads
    // as 8765. A leading zero is still decimal, so 08080 is 8080. The refused tokens have 33
    // digits, 31 digits, or a g among 32 characters.
    const Case cases[] = {
        {"mode", "off", "off", 8765, ""},
        {"mode", "local", "local", 8765, ""},
        {"mode", "network", "network", 8765, ""},
        {"mode", "Network", "network", 8765, ""},  // any case, held as the program writes it
        {"mode", "on", "off", 8765, ""},
        {"mode", "local network", "off", 8765, ""},
        {"mode", "1", "off", 8765, ""},
        {"mode", "", "off", 8765, ""},
        {"port", "1", "off", 1, ""},
        {"port", "65535", "off", 65535, ""},
        {"port", "08080", "off", 8080, ""},
        {"port", "0", "off", 8765, ""},
        {"port", "65536", "off", 8765, ""},
        {"port", "65616", "off", 8765, ""},       // 80 in its low 16 bits
        {"port", "4294967376", "off", 8765, ""},  // 80 in its low 32 bits
        {"port", "-1", "off", 8765, ""},
        {"port", "+80", "off", 8765, ""},
        {"port", "0x50", "off", 8765, ""},
        {"port", "80abc", "off", 8765, ""},
        {"port", "", "off", 8765, ""},
        {"token", token, "off", 8765, token},
        {"token", upper, "off", 8765, ""},
        {"token", token + "0", "off", 8765, ""},
        {"token", token.substr(1), "off", 8765, ""},
        {"token", "0123456789abcdefg123456789abcdef", "off", 8765, ""},
        {"token", "", "off", 8765, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        writeRaw("[webremote]\n" + std::string(c.key) + "=" + c.stored + "\n");
        const AppSettings settings = readBack();
        EXPECT_EQ(settings.webRemoteMode, c.mode);
        EXPECT_EQ(settings.webRemotePort, c.port);
        EXPECT_EQ(settings.webRemoteToken, c.token);
        ASSERT_TRUE(writeSettingsFile(settings, path_));
        // Holds for refused values too. mode=on reads as off, and as long as the field stays off
        // the writer leaves "on" in the file, so a user's typing mistake is not erased by a
        // start-up write.
        EXPECT_EQ(IniProfile::load(path_)->find("webremote", c.key), c.stored);
    }
}

// One trace line for each refused value, and never the text a token held:
// even a refused one may be a secret a hand copied wrong.
TEST_F(SettingsStoreTest, RefusedWebRemoteValuesAreTracedWithoutTheToken) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The right length but in uppercase, so it is refused as a token while still looking like a
    // real one.
    const std::string secret = "FEEDFACE0123456789ABCDEF01234567";
    writeRaw("[webremote]\nmode=everyone\nport=0\ntoken=" + secret + "\n");
    ::setenv("TESSIVANE_TRACE", "1", 1);
    // Judges the child's whole stderr, where a pattern could not easily count lines. Exactly one
    // line must name each of the three keys, and neither the token's text nor the refused mode may
    // appear anywhere.
    const auto traced = [secret](const std::string& err) {
        const auto lines = [&err](const std::string& text) {
            std::size_t count = 0;
            std::istringstream in(err);
            for (std::string line; std::getline(in, line);) {
                count += line.find(text) != std::string::npos ? 1 : 0;
            }
            return count;
        };
        return lines("[webremote] mode") == 1 && lines("[webremote] port") == 1 &&
               lines("[webremote] token") == 1 && err.find(secret) == std::string::npos &&
               err.find("everyone") == std::string::npos;
    };
    EXPECT_EXIT(
        {
            const AppSettings read = readBack();
            std::filesystem::remove_all(folder_);  // the child's own folder
            std::exit(read.webRemoteMode == "off" && read.webRemotePort == 8765 &&
                              read.webRemoteToken == ""
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly(traced));
    ::unsetenv("TESSIVANE_TRACE");
}

// The umask of the test, whatever the shell's, for the scope of a test.
class ScopedUmask {
  public:
    // umask can only be read by setting it, and returns the previous mask, which is kept for the
    // destructor. The mask belongs to the whole process, so it must not leak into later tests.
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t saved_;
};

// Keeps the permission bits with the set-id and sticky bits and drops the file type. A path that
// cannot be examined gives 0, which none of the expected modes equals.
mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// settings.ini holds the web remote's secret: a new file is its owner's
// alone. A file that exists keeps what its user gave it, wider or narrower.
TEST_F(SettingsStoreTest, ANewFileIsTheOwnersAloneAndAnOldOneKeepsItsPermissions) {
    // With mask 022 a file created the ordinary way gets 0666 less 022, which is 0644. The 0600
    // expected of a new settings file can therefore only come from the store itself.
    const ScopedUmask mask(022);
    struct Case {
        const char* what;
        mode_t existing;  // 0: no file before
        mode_t after;
    };
    const Case cases[] = {
        {"a new file", 0, 0600},
        {"a file open to its group and others", 0644, 0644},
        {"a file open to its group", 0640, 0640},
        {"a file only its owner reads", 0400, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the new-file case, and also because writeRaw could otherwise meet a file left
        // at a mode its owner may not write to.
        std::filesystem::remove(path_);
        if (c.existing != 0) {
            writeRaw("[global]\nontop=1\n");
            // chmod sets the mode exactly, whereas the mode of a newly created file would be
            // narrowed by the umask. The write must succeed even at 0400, since replacing a file
            // needs permission on its folder and not on the file.
            ASSERT_EQ(::chmod(path_.c_str(), c.existing), 0);
        }
        AppSettings settings;
        settings.webRemoteToken = "0123456789abcdef0123456789abcdef";
        ASSERT_TRUE(writeSettingsFile(settings, path_));
        EXPECT_EQ(permissionsOf(path_), c.after);
        EXPECT_EQ(readBack().webRemoteToken, settings.webRemoteToken.view()) << "written";
    }
    // The program's other files are made as before: 0666 less the umask.
    const std::filesystem::path other = folder_ / "GuiScale.ini";
    ASSERT_TRUE(replaceFileAtomically(other, "[gui]\nguiscale=1\n"));
    EXPECT_EQ(permissionsOf(other), 0644u);
}

// A writer killed at any moment leaves settings.ini as one complete version.
// Lines the store keeps make each write long enough for kills to land inside
// it, where a file rewritten in place would be left truncated.
TEST_F(SettingsStoreTest, KilledWriterNeverLeavesADamagedFile) {
    // 400 lines of about 2010 bytes come to roughly 800 kB, which the store has to carry through
    // every write.
    std::string notes = "[notes]\n";
    for (int line = 0; line < 400; ++line) {
        notes += "; note " + std::to_string(line) + " " + std::string(2000, 'x') + "\n";
    }
    writeRaw(notes);
    const AppSettings first;
    const AppSettings second = changedSettings();
    // Both reference texts come from the store writing over the same notes. Since a write to a
    // complete file changes values only, switching between the two records can yield just these
    // two texts, whichever one a round starts from.
    ASSERT_TRUE(writeSettingsFile(second, path_));
    const std::string secondText = readRaw();
    ASSERT_TRUE(writeSettingsFile(first, path_));
    const std::string firstText = readRaw();

    const unsigned seed = std::random_device{}();
    // The kill times are random, so a failure reports the seed; putting it in place of the
    // random_device value repeats the same pauses.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pauseUs(0, 100000);
    for (int round = 0; round < 50; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Runs until it is killed. Switching records makes the writes real ones, because a
            // record the file already holds would not be written again.
            for (unsigned i = 0;; ++i) {
                writeSettingsFile(i % 2 ? first : second, path_);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the child's end guarantees that no write is still under way when the file is
        // read below, and leaves no zombie behind.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::string text = readRaw();
        ASSERT_TRUE(text == firstText || text == secondText)
            << "round " << round << ": " << text.size() << " bytes";
        const AppSettings read = readBack();
        ASSERT_TRUE(read == first || read == second) << "round " << round;
    }
}

}  // namespace
}  // namespace tessivane
