// The keyboard as the hot-keys see it: for each Windows virtual-key code, a
// "pressed since last query" mark, set when the key goes down and cleared by
// the query of that key, and a "down now" state. Key sources (the program's
// own windows, or the whole X display) feed a KeySink with virtual-key codes;
// the hot-key poller asks a KeyboardState.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane {

inline constexpr int kVirtualKeyCount = 256;

class KeyboardState {
  public:
    virtual ~KeyboardState() = default;
    // The key's pressed-since-last-query mark, cleared by this query.
    virtual bool takePressed(int virtualKey) = 0;
    // Down now, or pressed since the last query; the mark is cleared.
    virtual bool takeDownOrPressed(int virtualKey) = 0;
};

// Where key sources report. Calls come from the GUI thread or a source's own
// thread; codes outside 1..255 are ignored.
class KeySink {
  public:
    virtual ~KeySink() = default;
    virtual void keyDown(int virtualKey) = 0;
    virtual void keyUp(int virtualKey) = 0;
    // The window system's repeat of a key held down: down, but no new press.
    virtual void keyRepeated(int virtualKey) = 0;
    // The source lost sight of the keyboard (its window lost the focus, or it
    // stopped): no key counts as down any more. Marks stay.
    virtual void releaseAll() = 0;
};

// The state itself: one atomic byte per code, so any thread may feed or query.
class KeyMarks : public KeyboardState, public KeySink {
  public:
    bool takePressed(int virtualKey) override;
    bool takeDownOrPressed(int virtualKey) override;
    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    void keyRepeated(int virtualKey) override;
    void releaseAll() override;
    // Drops the key's pressed mark without a query.
    void forgetPress(int virtualKey);
    bool isDown(int virtualKey) const;

  private:
    static constexpr std::uint8_t kDown = 0x80;
    static constexpr std::uint8_t kPressed = 0x01;
    std::atomic<std::uint8_t>* slot(int virtualKey);
    const std::atomic<std::uint8_t>* slot(int virtualKey) const;

    std::array<std::atomic<std::uint8_t>, kVirtualKeyCount> bits_{};
};

}  // namespace tessivane
