#!/usr/bin/env bash
# Eventide > Program Change in the whole program with real key and mouse
# events (XTest through xdotool), cabled to a tessivane-unit-sim that logs
# every message it receives: the menu opened from the keyboard, 42 typed and
# GO pressed, then three clicks on the panel's 7 while the sequence is still
# keying in. The sequence reaches the unit whole, its screen request
# included, and the three presses follow it: nothing lands inside it.
# usage: program_change_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# The unit's log after the start's screen request: keys by name, screen
# requests as "request".
from_start() { grep -E '^(key |screen request$)' "$work/sim.log"; }
received() { from_start | tail -n +2 | sed 's/^key //; s/^screen request$/request/'; }
received_keys() { grep '^key ' "$work/sim.log" | sed 's/^key //'; }
has_key() { received_keys | grep -qx "$1"; }
sevens_in() { [ "$(received_keys | grep -cx Seven)" -ge 3 ]; }
repeat() {  # repeat COUNT WORD
    local i
    for ((i = 0; i < $1; i++)); do echo "$2"; done
}

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim
start_remote
check "the remote's window opens" test -n "$window"
panel_origin 440
only_the_start_request() { [ "$(from_start)" = "screen request" ]; }
check "the start asks for the screen" wait_until 10 only_the_start_request
sleep 0.5
check "and nothing else reaches the unit before the program change" only_the_start_request

check "Alt+E, P opens the Program Change dialog" open_eventide_item p '^Program Change$'
focus "$dialog"
# The number field has the focus; Tab moves it to GO and the space bar presses it.
xdotool key --delay 50 4 2 Tab space
check "GO starts the sequence: the first Cancel reaches the unit" wait_until 5 has_key Cancel

# Seven's key area is {186,119,214,143}: its centre, three times, 50 ms apart.
xdotool mousemove $((panel_x + 200)) $((panel_y + 131)) \
    mousedown 1 mouseup 1 sleep 0.05 mousedown 1 mouseup 1 sleep 0.05 mousedown 1 mouseup 1
keys_at_clicks=$(received_keys | wc -l)
requests_at_clicks=$(received | grep -cx request)
echo "measured: $keys_at_clicks of the sequence's 26 keys had reached the unit after the third click"
check "the clicks were made while the sequence ran (before its screen request)" \
    test "$requests_at_clicks" -eq 0

check "the three presses reach the unit" wait_until 10 sevens_in
sleep 0.5 # a stray fourth press or a late key would show by now
expected_keys=$(
    repeat 20 Cancel
    printf '%s\n' Program Four Two Enter Select Parameter
    repeat 3 Seven
)
check "the unit received Cancel x20, Program, Four, Two, Enter, Select, Parameter, Seven x3" \
    test "$(received_keys)" = "$expected_keys" ||
    received_keys | tr '\n' ' ' | sed 's/^/  received: /; s/$/\n/'
sequence_then_sevens() {
    [ "$(received | head -n 30)" = "$(
        repeat 20 Cancel
        printf '%s\n' Program Four Two Enter Select Parameter request
        repeat 3 Seven
    )" ]
}
check "the sequence's screen request went out before the first Seven" sequence_then_sevens ||
    received | tr '\n' ' ' | sed 's/^/  received: /; s/$/\n/'

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
