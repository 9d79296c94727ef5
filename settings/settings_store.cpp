#include "settings/settings_store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/debug_trace.h"
#include "platform/ini_profile.h"
#include "protocol/ascii_case.h"
#include "settings/screen_request_delay.h"

namespace tessivane {

namespace {

// The names in settings.ini, shared by reading and writing.
namespace section {
constexpr std::string_view kAudio = "audio";
constexpr std::string_view kSerial = "serial";
constexpr std::string_view kSysex = "sysex";
constexpr std::string_view kCommunication = "communication";
constexpr std::string_view kHotkeys = "hotkeys";
constexpr std::string_view kScreenUpdate = "screenupdate";
constexpr std::string_view kMidi = "midi";
constexpr std::string_view kGlobal = "global";
constexpr std::string_view kUpdate = "update";
constexpr std::string_view kFollow = "follow";
constexpr std::string_view kWebRemote = "webremote";
}  // namespace section

namespace key {
constexpr std::string_view kDriver = "driver";
constexpr std::string_view kInDevice = "indev";  // audio and midi
constexpr std::string_view kOutDevice = "outdev";
constexpr std::string_view kIn1 = "in1";
constexpr std::string_view kIn2 = "in2";
constexpr std::string_view kOut1 = "out1";
constexpr std::string_view kOut2 = "out2";
constexpr std::string_view kMonoInput = "monoinput";
constexpr std::string_view kDisableOutput = "disableoutput";
constexpr std::string_view kIoVectorSize = "iovs";
constexpr std::string_view kSignalVectorSize = "sigvs";
constexpr std::string_view kSampleRate = "sr";
constexpr std::string_view kInChannel = "inchan";
constexpr std::string_view kOutChannel = "outchan";
constexpr std::string_view kPort = "port";
constexpr std::string_view kBaudRate = "baudrate";
constexpr std::string_view kDataBits = "databits";
constexpr std::string_view kStopBits = "stopbits";
constexpr std::string_view kFlowControl = "flowcontrol";
constexpr std::string_view kParity = "parity";
constexpr std::string_view kDeviceId = "deviceid";
constexpr std::string_view kMode = "mode";
constexpr std::string_view kScreenRequestDelay = "screenrequestdelay";
constexpr std::string_view kOnTop = "ontop";
constexpr std::string_view kEnabled = "enabled";
constexpr std::string_view kOnFocus = "onfocus";
constexpr std::string_view kScreenUpdate = "IDC_SCREEN_UPDATE";
constexpr std::string_view kHost = "host";
constexpr std::string_view kToken = "token";
}  // namespace key

// Each call reads one key with its missing-key default and the reading rule
// of its field's kind.
class Reader {
  public:
    explicit Reader(const IniProfile& profile) : profile_(profile) {}

    // Any number but 0 counts as on and is stored as 1, so a file that says 5 gives a field of 1.
    void flag(std::string_view s, std::string_view k, Flag& field, std::int32_t missing) const {
        field = profile_.getInt(s, k, missing) != 0 ? 1 : 0;
    }
    // The 16-bit flags (monoinput, disableoutput) follow the flag rule too.
    void flag(std::string_view s, std::string_view k, std::uint16_t& field,
              std::int32_t missing) const {
        field = profile_.getInt(s, k, missing) != 0 ? 1 : 0;
    }
    // Keeps the low 16 bits and checks no range: 65537 in the file becomes 1, and -1 becomes
    // 65535.
    void word(std::string_view s, std::string_view k, std::uint16_t& field,
              std::int32_t missing) const {
        field = static_cast<std::uint16_t>(profile_.getInt(s, k, missing));
    }
    // The same narrowing for a field wrapped in SharedField, which cannot bind to the plain
    // reference above.
    void word(std::string_view s, std::string_view k, SharedField<std::uint16_t>& field,
              std::int32_t missing) const {
        field = static_cast<std::uint16_t>(profile_.getInt(s, k, missing));
    }
    // Stores the 32-bit number as read; a field with a limit needs it applied afterwards, as
    // readDisplayAndKeys does for the delay.
    void number(std::string_view s, std::string_view k, SharedField<std::int32_t>& field,
                std::int32_t missing) const {
        field = profile_.getInt(s, k, missing);
    }
    template <std::size_t N>
    void text(std::string_view s, std::string_view k, FixedText<N>& field,
              std::string_view missing) const {
        field = profile_.getString(s, k, missing);
    }

  private:
    // Only a reference, so the profile must outlive the Reader; readSettingsFile declares the
    // profile first for that reason.
    const IniProfile& profile_;
};

// A missing key reads the new file's value, kept in the record's defaults,
// except for the few in missing_key.
const AppSettings kDefaults;

void readAudio(const Reader& in, AppSettings& s) {
    using namespace key;
    const AppSettings& d = kDefaults;
    in.word(section::kAudio, kDriver, s.audioDriver, d.audioDriver);
    in.text(section::kAudio, kInDevice, s.audioInDevice, d.audioInDevice.view());
    in.text(section::kAudio, kOutDevice, s.audioOutDevice, d.audioOutDevice.view());
    in.word(section::kAudio, kIn1, s.audioIn1, d.audioIn1);
    in.word(section::kAudio, kIn2, s.audioIn2, d.audioIn2);
    in.word(section::kAudio, kOut1, s.audioOut1, d.audioOut1);
    in.word(section::kAudio, kOut2, s.audioOut2, d.audioOut2);
    in.flag(section::kAudio, kMonoInput, s.monoInput, d.monoInput);
    // The missing value comes from missing_key, not from d: an older file without this line need
    // not mean what a new file says. The two MIDI device names are read the same way.
    in.flag(section::kAudio, kDisableOutput, s.disableOutput, missing_key::disableOutput);
    in.text(section::kAudio, kIoVectorSize, s.ioVectorSize, d.ioVectorSize.view());
    in.text(section::kAudio, kSignalVectorSize, s.signalVectorSize, d.signalVectorSize.view());
    in.text(section::kAudio, kSampleRate, s.sampleRate, d.sampleRate.view());
}

void readMidi(const Reader& in, AppSettings& s) {
    using namespace key;
    const AppSettings& d = kDefaults;
    in.text(section::kMidi, kInDevice, s.midiInDevice, missing_key::midiInDevice);
    in.text(section::kMidi, kOutDevice, s.midiOutDevice, missing_key::midiOutDevice);
    in.word(section::kMidi, kInChannel, s.midiInChannel, d.midiInChannel);
    in.word(section::kMidi, kOutChannel, s.midiOutChannel, d.midiOutChannel);
}

// These fields are all filled before readSettingsFile calls onModeRead, so a field that callback
// relies on belongs here or in the audio or MIDI group, not in readDisplayAndKeys.
void readLinkChoice(const Reader& in, AppSettings& s) {
    using namespace key;
    const AppSettings& d = kDefaults;
    in.text(section::kSerial, kPort, s.serialPort, d.serialPort.view());
    in.text(section::kSerial, kBaudRate, s.baudRate, d.baudRate.view());
    in.text(section::kSerial, kDataBits, s.dataBits, d.dataBits.view());
    in.text(section::kSerial, kStopBits, s.stopBits, d.stopBits.view());
    in.text(section::kSerial, kFlowControl, s.flowControl, d.flowControl.view());
    in.text(section::kSerial, kParity, s.parity, d.parity.view());
    in.text(section::kSysex, kDeviceId, s.sysexDeviceId, d.sysexDeviceId.view());
    in.text(section::kCommunication, kMode, s.mode, d.mode.view());
}

// The dialog refuses a longer delay; a file edited by hand (or from before the
// limit) is held to it too, rather than leaving the mirror still for minutes.
void limitScreenRequestDelay(SharedField<std::int32_t>& delay) {
    // Only the upper end is held; negative delays pass unchanged. A file with 60000 gives 10000,
    // and the next write then replaces the 60000, since it no longer reads as the field.
    if (delay.get() > kLongestScreenRequestDelay) {
        // Traced before the assignment, while the field still holds the number from the file.
        debugTrace("settings.ini: screenrequestdelay=" + std::to_string(delay.get()) +
                   " is above " + std::to_string(kLongestScreenRequestDelay) + " ms; taken as " +
                   std::to_string(kLongestScreenRequestDelay));
        delay = kLongestScreenRequestDelay;
    }
}

void readDisplayAndKeys(const Reader& in, AppSettings& s) {
    using namespace key;
    const AppSettings& d = kDefaults;
    in.number(section::kCommunication, kScreenRequestDelay, s.screenRequestDelay,
              d.screenRequestDelay);
    // Must follow the read directly above, which stores whatever number the file holds, however
    // large.
    limitScreenRequestDelay(s.screenRequestDelay);
    in.flag(section::kGlobal, kOnTop, s.alwaysOnTop, d.alwaysOnTop);
    in.flag(section::kHotkeys, kEnabled, s.hotkeysEnabled, d.hotkeysEnabled);
    in.flag(section::kHotkeys, kOnFocus, s.hotkeysOnFocusOnly, d.hotkeysOnFocusOnly);
    // The row number ties a key name to its flag: row n of kScreenUpdateGroups belongs to
    // updateOn[n]. writeScreenUpdate walks the same table, so both directions agree on the
    // pairing.
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        in.flag(section::kScreenUpdate, kScreenUpdateGroups[row].settingsKey, s.updateOn[row],
                kMissingScreenUpdateKey);
    }
    in.flag(section::kScreenUpdate, kScreenUpdate, s.screenUpdateEnabled, d.screenUpdateEnabled);
    in.text(section::kUpdate, kHost, s.updateHost, d.updateHost.view());
    in.flag(section::kFollow, kEnabled, s.followUnit, d.followUnit);
}

// The web remote's keys are read strictly: they decide who may press keys on
// the unit, so a value that is not one the program writes is taken as the
// default (the web remote off), with a trace line. The token itself is never
// traced.
namespace web_remote_value {

std::optional<std::string_view> mode(std::string_view text) {
    for (const std::string_view name : {"off", "local", "network"}) {
        if (equalsIgnoringAsciiCase(text, name)) {
            return name;
        }
    }
    return std::nullopt;
}

// Plain decimal digits, 1 to 65535; no sign, blanks or hex.
std::optional<std::uint16_t> port(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool token(std::string_view text) {
    return text.size() == kWebRemoteTokenDigits &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What each key's text reads as: the field's value, or the default.
std::string_view modeRead(std::string_view text) {
    return mode(text).value_or(kDefaults.webRemoteMode.view());
}
std::uint16_t portRead(std::string_view text) {
    return port(text).value_or(kDefaults.webRemotePort);
}
std::string_view tokenRead(std::string_view text) {
    return token(text) ? text : kDefaults.webRemoteToken.view();
}

}  // namespace web_remote_value

void readWebRemote(const IniProfile& profile, AppSettings& s) {
    namespace value = web_remote_value;
    const auto refused = [](std::string_view what) {
        debugTrace("settings.ini: [webremote] " + std::string(what));
    };
    const AppSettings& d = kDefaults;
    s.webRemoteMode = d.webRemoteMode;
    if (const auto text = profile.find(section::kWebRemote, key::kMode)) {
        if (!value::mode(*text)) {
            refused("mode is not off, local or network; the web remote is off");
        }
        s.webRemoteMode = value::modeRead(*text);
    }
    s.webRemotePort = d.webRemotePort;
    if (const auto text = profile.find(section::kWebRemote, key::kPort)) {
        if (!value::port(*text)) {
            refused("port is not a number from 1 to 65535; taken as " +
                    std::to_string(d.webRemotePort));
        }
        s.webRemotePort = value::portRead(*text);
    }
    s.webRemoteToken = d.webRemoteToken;
    if (const auto text = profile.find(section::kWebRemote, key::kToken)) {
        if (!text->empty() && !value::token(*text)) {
            refused(
                "token is not 32 lowercase hex digits; a new one is made when the web "
                "remote is on");
        }
        s.webRemoteToken = value::tokenRead(*text);
    }
}

// Numbers that meet a profile never pass through the locale: the next run
// may read the file under another one.
std::string decimal(std::uint32_t value) {
    // Ten characters hold the largest 32-bit number, 4294967295, so to_chars cannot run out of
    // room. It adds no terminator, which is why the string is built from the end pointer it
    // returns.
    char digits[10];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    return std::string(digits, written.ptr);
}

// Every value goes out as text, numbers as unsigned decimal, unless the key's
// present text already reads as the field by the rule of its kind.
class Writer {
  public:
    explicit Writer(IniProfile& profile) : profile_(profile) {}

    void flag(std::string_view s, std::string_view k, std::uint32_t value) {
        put(s, k, decimal(value), [value](std::string_view text) {
            return (parseProfileInt(text) != 0) == (value != 0);
        });
    }
    void word(std::string_view s, std::string_view k, std::uint16_t value) {
        put(s, k, decimal(value), [value](std::string_view text) {
            return static_cast<std::uint16_t>(parseProfileInt(text)) == value;
        });
    }
    // The delay goes out as the unsigned form of its 32-bit pattern.
    void number(std::string_view s, std::string_view k, std::int32_t value) {
        put(s, k, decimal(static_cast<std::uint32_t>(value)),
            [value](std::string_view text) { return parseProfileInt(text) == value; });
    }
    template <std::size_t N>
    void text(std::string_view s, std::string_view k, const FixedText<N>& value) {
        put(s, k, value.view(),
            [&value](std::string_view text) { return FixedText<N>(text) == value; });
    }
    // A value with a reading rule of its own: the key's text is kept while it
    // reads as the value.
    template <class Value, class ReadAs>
    void checked(std::string_view s, std::string_view k, std::string_view written,
                 const Value& value, const ReadAs& readAs) {
        put(s, k, written, [&](std::string_view text) { return readAs(text) == value; });
    }

  private:
    // The one place where the Writer changes the profile. A missing key is always set; a present
    // one only when its rule says it reads as another value, which keeps hand-written spellings of
    // the same value. The rule is called before put returns, so it may hold references to the
    // caller's arguments.
    template <class ReadsAsField>
    void put(std::string_view s, std::string_view k, std::string_view value,
             const ReadsAsField& readsAsField) {
        const auto present = profile_.find(s, k);
        if (!present || !readsAsField(*present)) {
            profile_.setString(s, k, value);
        }
    }

    IniProfile& profile_;
};

// The audio and hotkeys sections are split between this function and writeLaterKeys, so look in
// both before adding a key to either section.
void writeFirstKeys(Writer& out, const AppSettings& s) {
    using namespace key;
    out.word(section::kAudio, kDriver, s.audioDriver);
    out.text(section::kAudio, kInDevice, s.audioInDevice);
    out.text(section::kAudio, kOutDevice, s.audioOutDevice);
    out.text(section::kSerial, kPort, s.serialPort);
    out.text(section::kSerial, kBaudRate, s.baudRate);
    out.text(section::kSerial, kDataBits, s.dataBits);
    out.text(section::kSerial, kStopBits, s.stopBits);
    out.text(section::kSerial, kFlowControl, s.flowControl);
    out.text(section::kSerial, kParity, s.parity);
    out.text(section::kSysex, kDeviceId, s.sysexDeviceId);
    out.text(section::kCommunication, kMode, s.mode);
    out.number(section::kCommunication, kScreenRequestDelay, s.screenRequestDelay.get());
    out.flag(section::kHotkeys, kEnabled, s.hotkeysEnabled.get());
}

void writeScreenUpdate(Writer& out, const AppSettings& s) {
    for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
        out.flag(section::kScreenUpdate, kScreenUpdateGroups[row].settingsKey,
                 s.updateOn[row].get());
    }
    // The switch for the whole group lives in the same section as the rows, so no row in the table
    // may use its key name.
    out.flag(section::kScreenUpdate, key::kScreenUpdate, s.screenUpdateEnabled.get());
}

// Holds the rest of the audio and hotkeys keys, and the midi, global, update and follow sections.
// A setting read above but left out of the write functions would never reach the file.
void writeLaterKeys(Writer& out, const AppSettings& s) {
    using namespace key;
    out.flag(section::kHotkeys, kOnFocus, s.hotkeysOnFocusOnly.get());
    out.word(section::kAudio, kIn1, s.audioIn1);
    out.word(section::kAudio, kIn2, s.audioIn2);
    out.word(section::kAudio, kOut1, s.audioOut1);
    out.word(section::kAudio, kOut2, s.audioOut2);
    out.flag(section::kAudio, kMonoInput, s.monoInput);
    out.flag(section::kAudio, kDisableOutput, s.disableOutput);
    out.text(section::kAudio, kIoVectorSize, s.ioVectorSize);
    out.text(section::kAudio, kSignalVectorSize, s.signalVectorSize);
    out.text(section::kAudio, kSampleRate, s.sampleRate);
    out.text(section::kMidi, kInDevice, s.midiInDevice);
    out.text(section::kMidi, kOutDevice, s.midiOutDevice);
    out.word(section::kMidi, kInChannel, s.midiInChannel.get());
    out.word(section::kMidi, kOutChannel, s.midiOutChannel.get());
    out.flag(section::kGlobal, kOnTop, s.alwaysOnTop.get());
    out.text(section::kUpdate, kHost, s.updateHost);
    out.flag(section::kFollow, kEnabled, s.followUnit.get());
}

void writeWebRemote(Writer& out, const AppSettings& s) {
    namespace value = web_remote_value;
    out.checked(section::kWebRemote, key::kMode, s.webRemoteMode.view(), s.webRemoteMode.view(),
                value::modeRead);
    out.checked(section::kWebRemote, key::kPort, decimal(s.webRemotePort), s.webRemotePort,
                value::portRead);
    out.checked(section::kWebRemote, key::kToken, s.webRemoteToken.view(), s.webRemoteToken.view(),
                value::tokenRead);
}

}  // namespace

std::error_code readSettingsFile(AppSettings& settings, const std::filesystem::path& path,
                                 const std::function<void(const AppSettings&)>& onModeRead) {
    std::error_code error;
    const IniProfile profile = IniProfile::load(path, &error).value_or(IniProfile{});
    const Reader in(profile);
    readAudio(in, settings);
    readMidi(in, settings);
    readLinkChoice(in, settings);
    if (onModeRead) {
        onModeRead(settings);
    }
    readDisplayAndKeys(in, settings);
    readWebRemote(profile, settings);
    return error;
}

bool writeSettingsFile(const AppSettings& settings, const std::filesystem::path& path) {
    // A file that exists but cannot be read is left alone rather than
    // replaced by one that loses its other content.
    auto profile = IniProfile::load(path);
    if (!profile) {
        return false;
    }
    // A file that already says all this is not touched: a start writes
    // nothing unless the file is new or a key is missing. What a killed
    // writer left beside it goes all the same, as with every write.
    const std::string before = profile->text();
    Writer out(*profile);
    writeFirstKeys(out, settings);
    writeScreenUpdate(out, settings);
    writeLaterKeys(out, settings);
    writeWebRemote(out, settings);
    std::error_code error;
    if (profile->text() == before && std::filesystem::exists(path, error)) {
        removeStaleTemporariesOf(path);
        return true;
    }
    // The file holds the web remote's secret: a new one is the user's alone.
    // One that exists keeps the permissions it has.
    return replaceFileAtomically(path, profile->text(), error, kSettingsNewFilePermissions);
}

}  // namespace tessivane
