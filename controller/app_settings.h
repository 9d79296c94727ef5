// Every user preference in one plain record, copied and compared as a whole.
// The GUI thread writes it; worker threads read single fields, so the fields
// they read are relaxed atomics that still copy like plain values.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "controller/screen_update_groups.h"

namespace tessivane {

template <class T>
class SharedField {
  public:
    SharedField(T value = T{}) : value_(value) {}
    SharedField(const SharedField& other) : value_(other.get()) {}
    SharedField& operator=(const SharedField& other) {
        set(other.get());
        return *this;
    }
    SharedField& operator=(T value) {
        set(value);
        return *this;
    }
    T get() const { return value_.load(std::memory_order_relaxed); }
    void set(T value) { value_.store(value, std::memory_order_relaxed); }
    operator T() const { return get(); }
    bool operator==(const SharedField& other) const { return get() == other.get(); }

  private:
    std::atomic<T> value_;
};

// A zero-terminated text of fixed capacity (terminator included): a longer
// value keeps its first Capacity - 1 characters.
template <std::size_t Capacity>
class FixedText {
  public:
    FixedText(std::string_view text = {}) { assign(text); }
    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    void assign(std::string_view text) {
        const std::size_t length = std::min(text.size(), Capacity - 1);
        std::fill(chars_.begin(), chars_.end(), '\0');
        std::copy_n(text.begin(), length, chars_.begin());
    }
    std::string_view view() const { return std::string_view(chars_.data()); }
    std::string str() const { return std::string(view()); }
    bool operator==(const FixedText&) const = default;
    bool operator==(std::string_view text) const { return view() == text; }

  private:
    std::array<char, Capacity> chars_{};
};

using Flag = SharedField<std::uint8_t>;
using ShortText = FixedText<10>;
using LongText = FixedText<100>;
// A device path of any length the system can open (PATH_MAX counts the
// terminator): /dev/serial/by-id names run far past ten characters.
using PathText = FixedText<PATH_MAX>;
// A host name (at most 253 characters), ":" and a port of up to five digits.
using HostText = FixedText<260>;
// The server that answers File > Check for Updates.
inline constexpr const char* kDefaultUpdateHost = "brindlewick.example";
// The secret of the web remote's link: 32 lowercase hex digits.
inline constexpr std::size_t kWebRemoteTokenDigits = 32;
using TokenText = FixedText<kWebRemoteTokenDigits + 1>;
inline constexpr std::uint16_t kWebRemoteDefaultPort = 8765;

// The screen-update groups' switches, by row of kScreenUpdateGroups.
class ScreenUpdateFlags {
  public:
    ScreenUpdateFlags() {
        for (std::size_t row = 0; row < kScreenUpdateGroupCount; ++row) {
            flags_[row] = kScreenUpdateGroups[row].newFileDefault;
        }
    }
    Flag& operator[](std::size_t row) { return flags_.at(row); }
    const Flag& operator[](std::size_t row) const { return flags_.at(row); }
    // Throws for a group without a row (the keys that always or never refresh).
    Flag& operator[](UpdateGroup group) { return flags_.at(screenUpdateGroupRow(group).value()); }
    const Flag& operator[](UpdateGroup group) const {
        return flags_.at(screenUpdateGroupRow(group).value());
    }
    auto begin() { return flags_.begin(); }
    auto end() { return flags_.end(); }
    auto begin() const { return flags_.begin(); }
    auto end() const { return flags_.end(); }
    bool operator==(const ScreenUpdateFlags&) const = default;

  private:
    std::array<Flag, kScreenUpdateGroupCount> flags_;
};

// The defaults of a new settings file. A file that lacks a key reads the same
// value, except where missing_key says otherwise.
struct AppSettings {
    ScreenUpdateFlags updateOn;
    Flag screenUpdateEnabled = 1;
    Flag hotkeysEnabled = 1;
    Flag hotkeysOnFocusOnly = 1;
    Flag alwaysOnTop = 0;
    // The mirror asks for the screen by itself, to show what is done on the
    // unit's own panel.
    Flag followUnit = 0;
    ShortText mode{"NONE"};
    ShortText sysexDeviceId{"1"};
    PathText serialPort{"COM3"};
    ShortText baudRate{"115200"};
    ShortText dataBits{"8"};
    ShortText stopBits{"2"};
    ShortText flowControl{"None"};
    ShortText parity{"None"};
    std::uint16_t audioDriver = 0;
    LongText audioInDevice{"Default Device"};
    LongText audioOutDevice{"Default Device"};
    LongText sampleRate{"44100"};
    LongText ioVectorSize{"512"};
    LongText signalVectorSize{"32"};
    std::uint16_t audioIn1 = 1;
    std::uint16_t audioIn2 = 2;
    std::uint16_t audioOut1 = 1;
    std::uint16_t audioOut2 = 2;
    std::uint16_t monoInput = 0;
    std::uint16_t disableOutput = 1;
    LongText midiInDevice{"off"};
    LongText midiOutDevice{"off"};
    SharedField<std::uint16_t> midiInChannel = 0;
    SharedField<std::uint16_t> midiOutChannel = 0;
    SharedField<std::int32_t> screenRequestDelay = 100;
    HostText updateHost{kDefaultUpdateHost};
    // The web remote: "off", "local" (this computer only) or "network". Read
    // on the GUI thread alone. The token is empty until one is made.
    ShortText webRemoteMode{"off"};
    std::uint16_t webRemotePort = kWebRemoteDefaultPort;
    TokenText webRemoteToken;

    bool operator==(const AppSettings&) const = default;
};

// What a settings.ini that lacks the key reads, where it differs from a new
// file's value. Such a file was written by an earlier release, and keeps what
// that release did: digits refreshed the screen (kMissingScreenUpdateKey), the
// audio stream ran, and the MIDI ports were named after no port, so that the
// first look at the ports replaces them by "off" and writes that.
namespace missing_key {
inline constexpr std::uint16_t disableOutput = 0;
inline constexpr const char* midiInDevice = "no input";
inline constexpr const char* midiOutDevice = "no output";
}  // namespace missing_key

}  // namespace tessivane
