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
#include "protocol/key_table.h"

namespace tessivane {

struct HotKeyBinding {
    HotKey key;
    int paramIndex;
};

// The order in which a pass tests the keys: a key bound twice (Enter, as
// Select and as Enter) fires for the first row only, since that query spends
// the press.
inline constexpr std::array<HotKeyBinding, kHotKeyCount> kHotKeyBindings{{
    {HotKey::Zero, kZero},         {HotKey::One, kOne},
    {HotKey::Two, kTwo},           {HotKey::Three, kThree},
    {HotKey::Four, kFour},         {HotKey::Five, kFive},
    {HotKey::Six, kSix},           {HotKey::Seven, kSeven},
    {HotKey::Eight, kEight},       {HotKey::Nine, kNine},
    {HotKey::Dot, kDot},           {HotKey::Minus, kMinus},
    {HotKey::Increase, kIncrease}, {HotKey::Decrease, kDecrease},
    {HotKey::Select, kSelect},     {HotKey::Enter, kEnter},
    {HotKey::Cancel, kCancel},     {HotKey::Left, kLeft},
    {HotKey::Right, kRight},       {HotKey::Up, kUp},
    {HotKey::Down, kDown},         {HotKey::SoftKey1, kSoftKey1},
    {HotKey::SoftKey2, kSoftKey2}, {HotKey::SoftKey3, kSoftKey3},
    {HotKey::SoftKey4, kSoftKey4}, {HotKey::Processor, kProcessor},
    {HotKey::Program, kProgram},   {HotKey::Parameter, kParameter},
    {HotKey::Levels, kLevels},     {HotKey::Setup, kSetup},
    {HotKey::Bypass, kBypass},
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
