// One pass over the keyboard: every bound hot-key that was pressed since the
// last pass, with its section's prefix keys held where they are required,
// becomes a short press of its front-panel key. Runs on the poll thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "controller/app_settings.h"
#include "hotkeys/hot_key_config.h"
#include "platform/keyboard_state.h"

namespace tessivane {

struct HotKeyBinding {
    HotKey key;
    int paramIndex;
};

// The order in which a pass tests the keys: a key bound twice (Enter, as
// Select and as Enter) fires for the first row only, since that query spends
// the press.
inline constexpr std::array<HotKeyBinding, kHotKeyCount> kHotKeyBindings{{
    {HotKey::Zero, 33},     {HotKey::One, 24},      {HotKey::Two, 25},      {HotKey::Three, 26},
    {HotKey::Four, 27},     {HotKey::Five, 28},     {HotKey::Six, 29},      {HotKey::Seven, 30},
    {HotKey::Eight, 31},    {HotKey::Nine, 32},     {HotKey::Dot, 34},      {HotKey::Minus, 35},
    {HotKey::Increase, 36}, {HotKey::Decrease, 37}, {HotKey::Select, 11},   {HotKey::Enter, 39},
    {HotKey::Cancel, 38},   {HotKey::Left, 5},      {HotKey::Right, 6},     {HotKey::Up, 3},
    {HotKey::Down, 4},      {HotKey::SoftKey1, 16}, {HotKey::SoftKey2, 18}, {HotKey::SoftKey3, 20},
    {HotKey::SoftKey4, 22}, {HotKey::Processor, 2}, {HotKey::Program, 7},   {HotKey::Parameter, 9},
    {HotKey::Levels, 12},   {HotKey::Setup, 13},    {HotKey::Bypass, 15},
}};

struct HotKeyPollerDeps {
    HotKeyPollerDeps(const HotKeyConfig& hotKeys, const Flag& enabled, KeyboardState& keys)
        : config(hotKeys), hotkeysEnabled(enabled), keyboard(keys) {}

    const HotKeyConfig& config;
    const Flag& hotkeysEnabled;
    KeyboardState& keyboard;
    // One of the program's own windows is the active window.
    std::function<bool()> programInFront;
    std::function<void(int paramIndex)> pressPanelKey;
};

class HotKeyPoller {
  public:
    explicit HotKeyPoller(HotKeyPollerDeps deps) : deps_(std::move(deps)) {}

    void pollHotKeys();
    // The key's press since the last query, if hot-keys may act now. While
    // they may not (switched off, or the foreground rule keeps them out), the
    // key is not queried, so a press waits.
    bool isHotKeyHit(std::int32_t virtualKey);
    // Every prefix key of the section is down, or was pressed since it was
    // last asked about; always true when prefixes are not required.
    bool prefixesHeld(HotKeySection section);

  private:
    HotKeyPollerDeps deps_;
};

}  // namespace tessivane
