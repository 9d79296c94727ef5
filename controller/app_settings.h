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

struct AppSettings {
    Flag updateOnNumbers = 0;
    Flag updateOnUpDown = 1;
    Flag updateOnCancel = 1;
    Flag updateOnEnter = 1;
    Flag updateOnSoftKeys = 1;
    Flag updateOnArrows = 1;
    Flag updateOnSelect = 1;
    Flag updateOnParameter = 1;
    Flag updateOnProgram = 1;
    Flag updateOnProcessor = 1;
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

    bool operator==(const AppSettings&) const = default;
};

// The ten screen-update group flags, in the order of their menu items and keys.
inline constexpr std::array<Flag AppSettings::*, 10> kScreenUpdateFlags{
    &AppSettings::updateOnNumbers,   &AppSettings::updateOnUpDown,    &AppSettings::updateOnCancel,
    &AppSettings::updateOnEnter,     &AppSettings::updateOnSoftKeys,  &AppSettings::updateOnArrows,
    &AppSettings::updateOnSelect,    &AppSettings::updateOnParameter, &AppSettings::updateOnProgram,
    &AppSettings::updateOnProcessor,
};

}  // namespace tessivane
