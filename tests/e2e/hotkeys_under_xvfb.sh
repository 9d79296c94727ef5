#!/usr/bin/env bash
# The keyboard hot-keys with real key events (XTest through xdotool) on a
# virtual X display, cabled to a tessivane-unit-sim that logs every key it
# receives: the default hotkeys.ini, keypad against main-row keys, a key bound
# twice, a held key, prefix keys, and the foreground rule with another
# program's window in front.
# usage: hotkeys_under_xvfb.sh SIM REMOTE SET_NUMLOCK DEFAULT_HOTKEYS_INI
set -uo pipefail
sim="$1"
remote="$2"
set_numlock="$3"
default_file="$4"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

other_pid=""
trap 'stop "$other_pid"; cleanup' EXIT

export XDG_CONFIG_HOME="$work/config"
folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"

# Types KEYS... (xdotool key names) into whatever window has the focus, then
# checks that the unit received exactly EXPECTED (key names, one per line).
types_and_sends() {  # types_and_sends EXPECTED KEYS...
    local expected="$1" from
    shift
    from=$(($(key_lines) + 1))
    xdotool key --delay 50 "$@"
    # Presses go out at most one per 30 ms: a second is plenty for a stray one.
    sleep 1
    local got
    got=$(grep '^key ' "$work/sim.log" | tail -n +"$from" | sed 's/^key //')
    [ "$got" = "$expected" ] || {
        echo "  expected [${expected//$'\n'/ }], the unit received [${got//$'\n'/ }]"
        return 1
    }
}
restart_remote() {  # restart_remote [HOTKEYS_INI_TEXT]: no text keeps the file as it is
    stop "$remote_pid"
    remote_pid=""
    if [ $# -gt 0 ]; then printf '%s' "$1" >"$folder/hotkeys.ini"; fi
    start_remote
}

start_display
"$set_numlock" on
start_sim
start_remote
check "the remote's window opens" test -n "$window"
check "the first start writes the default hotkeys.ini, byte for byte" \
    cmp "$folder/hotkeys.ini" "$default_file"

focus "$window"
check "keypad 5 presses Five; the main row's 5 does not" types_and_sends Five 5 KP_5
check "Enter is bound to Select and Enter: only Select fires" types_and_sends Select Return
check "keypad - and + press Decrease and Increase; the main row's - presses Minus" \
    types_and_sends "$(printf 'Decrease\nIncrease\nMinus')" KP_Subtract KP_Add minus
held() {
    local from
    from=$(($(key_lines) + 1))
    xdotool keydown KP_5 sleep 1.5 keyup KP_5
    sleep 1
    local got
    got=$(grep '^key ' "$work/sim.log" | tail -n +"$from" | sed 's/^key //')
    [ "$got" = Five ] || {
        echo "  the unit received [${got//$'\n'/ }]"
        return 1
    }
}
check "keypad 5 held for 1.5 s fires once" held
"$set_numlock" off
check "with NumLock off keypad 8 is the Up arrow" types_and_sends Up KP_Up
"$set_numlock" on

restart_remote $'[Keypad]\nUsePrefix1=0x11\n'
focus "$window"
check "a Control prefix on the keypad: keypad 5 alone does nothing" types_and_sends "" KP_5
check "Control held with keypad 5 presses Five" types_and_sends Five ctrl+KP_5
check "the keypad's prefix does not guard the knob keys" types_and_sends Increase KP_Add

restart_remote $'[HotKeyModifiers]\nRequireHotKeyPrefixesOnlyWhenNotTopmostWindow=0\n[Keypad]\nUsePrefix1=0x11\n'
focus "$window"
check "prefixes not required: keypad 5 alone presses Five" types_and_sends Five KP_5

# Another program's window in front.
xlogo -geometry 200x200+600+400 >"$work/xlogo.out" 2>&1 &
other_pid=$!
other=""
find_other() {
    other=$(xdotool search --onlyvisible --name '^xlogo$' 2>/dev/null | head -n 1)
    [ -n "$other" ]
}
check "another program's window opens" wait_until 10 find_other

restart_remote "$(cat "$default_file")"
focus "$other"
check "hot-keys only in front: keys typed into another program do nothing" \
    types_and_sends "" KP_5 Return
focus "$window"
check "back in front, the keys act again" types_and_sends Five KP_5

restart_remote $'[HotKeyModifiers]\nHotKeysActiveOnlyWhenTopmostWindow=0\n[Navigation]\nSelect=0x0D\n'
focus "$other"
check "hot-keys everywhere: keys typed into another program fire" \
    types_and_sends "$(printf 'Five\nSelect')" KP_5 Return
focus "$window"
check "hot-keys everywhere: keys typed into the program fire once" types_and_sends Two KP_2

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
