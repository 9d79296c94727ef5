#!/usr/bin/env bash
# Eventide > Setup and File > Quit in the whole program with real key and
# mouse events (XTest through xdotool), cabled to a tessivane-unit-sim that
# logs every key it receives. After Apply (seen in the remote's traffic log,
# where each opening of the link starts a "# serial" line) the dialog stays
# open and still holds hot-keys off: digits and Backspace typed into Screen
# Request Delay go into the field, not to the unit, and the keypad presses
# the unit's keys again once OK has closed the dialog. Ctrl+Q then ends the
# program.
# usage: preferences_under_xvfb.sh SIM_BINARY REMOTE_BINARY SET_NUMLOCK
set -uo pipefail
sim="$1"
set_numlock="$3"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# start_remote runs $remote as it is: the traffic log is asked for here.
remote="$work/remote-with-traffic-log"
printf '#!/bin/sh\nexec "%s" --log-traffic "%s"\n' "$2" "$work/traffic.log" >"$remote"
chmod +x "$remote"
links_opened() { grep -c '^# serial' "$work/traffic.log" 2>/dev/null; }
links_opened_is() { [ "$(links_opened)" = "$1" ]; }

export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote/settings.ini"

dialog_gone() { ! xdotool search --onlyvisible --name '^Preferences$' >/dev/null 2>&1; }
received_keys() { grep '^key ' "$work/sim.log" | sed 's/^key //'; }
more_keys_than() { [ "$(key_lines)" -gt "$1" ]; }
# Clicks the middle of a control given in the dialog's pixels at the usual
# font, 788 x 520 of them: they scale with the dialog's size.
click_in_dialog() {  # click_in_dialog X Y
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + WIDTH * $1 / 788)) $((Y + HEIGHT * $2 / 520)) click 1
}
# Presses keypad 5 in the main window and waits for the unit to hear of it:
# whatever the unit received before it is known by then.
keypad_five_reaches_the_unit() {
    local before
    before=$(key_lines)
    focus "$window"
    xdotool key KP_5
    wait_until 5 more_keys_than "$before"
}
exited_with_0() { ! kill -0 "$remote_pid" 2>/dev/null && wait "$remote_pid" 2>/dev/null; }

start_display
"$set_numlock" on  # keypad digits
start_sim
start_remote
check "the remote's window opens" test -n "$window"
check "hot-keys act before Setup: keypad 5 presses Five" keypad_five_reaches_the_unit
keys_before_setup=$(key_lines)

check "Alt+E, S opens Preferences" open_eventide_item s '^Preferences$'
focus "$dialog"
links_at_setup=$(links_opened)
# Apply is at (526, 488) and 78 x 21; the delay field at (496, 331) and 123 x 21.
click_in_dialog 565 498
check "Apply opens the link again" wait_until 5 links_opened_is $((links_at_setup + 1))
click_in_dialog 557 341
xdotool key --delay 50 ctrl+a KP_2 KP_5 KP_0 KP_0 BackSpace Return
check "OK closes the dialog" wait_until 5 dialog_gone
check "the keys went into the delay field: OK stored 250" \
    wait_until 5 grep -qx 'screenrequestdelay=250' "$settings"
check "keypad 5 acts again once the dialog has closed" keypad_five_reaches_the_unit
check "nothing typed into the dialog after Apply reached the unit" \
    test "$(received_keys | tail -n +$((keys_before_setup + 1)))" = Five ||
    received_keys | tail -n +$((keys_before_setup + 1)) | tr '\n' ' ' |
    sed 's/^/  received: /; s/$/\n/'

focus "$window"
xdotool key ctrl+q
check "Ctrl+Q ends the program with exit code 0" wait_until 5 exited_with_0
stop "$remote_pid"
remote_pid=""

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
