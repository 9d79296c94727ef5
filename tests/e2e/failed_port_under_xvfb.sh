#!/usr/bin/env bash
# A port that cannot be opened, in the whole program with real key events:
# the start says so in one box; after OK, a program change keyed in with GO
# stops at its first key with one box that names the port and the cause,
# and no other box follows it.
# usage: failed_port_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# The main window and the boxes all carry the program's name.
named_windows() { xdotool search --onlyvisible --name "^Brindlewick's Tessivane Remote\$" 2>/dev/null; }
window_count() { named_windows | wc -l; }
count_is() { [ "$(window_count)" -eq "$1" ]; }
width_of() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$WIDTH"
}
# The one named window that is not the 397-wide main window.
the_box() {
    local id
    for id in $(named_windows); do
        [ "$(width_of "$id")" -ne 397 ] && echo "$id" && return 0
    done
    return 1
}
main_window_alone() { count_is 1 && [ "$(width_of "$(named_windows)")" -eq 397 ]; }
press_ok() {  # press_ok BOX: the box's default button
    focus "$1" && xdotool key Return
}
list_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "  window: $(xdotool getwindowname "$id"), $(width_of "$id") wide"
    done
}
stopped_line() { grep -q "A sequence stopped at a key that could not be sent" "$work/remote.out"; }

export XDG_CONFIG_HOME="$work/config"
export TESSIVANE_TRACE=1
start_display
port=/dev/ttyUSB97  # no such device
start_remote
check "the start shows one box" wait_until 20 count_is 1
box=$(the_box)
check "and it is no main window" test -n "$box"
press_ok "$box"
check "after OK the main window opens, with no box" wait_until 20 main_window_alone
sleep 1
check "and no box about the same port follows the start's" main_window_alone || list_windows
window=$(named_windows)

check "Alt+E, P opens the Program Change dialog" open_eventide_item p '^Program Change$'
focus "$dialog"
xdotool key --delay 50 5 Tab space
check "GO brings one box" wait_until 10 count_is 2 || list_windows
check "the sequence stopped at its first key" wait_until 5 stopped_line
sleep 1
check "and only one" count_is 2
press_ok "$(the_box)"
sleep 2
check "after its OK no other box follows" main_window_alone
check "the box named the port and why" \
    grep -q "/dev/ttyUSB97 does not exist" "$work/remote.out"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
