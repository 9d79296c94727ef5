#!/usr/bin/env bash
# The mirror follows the unit: at start it shows the unit's screen without a
# click; keys pressed on the unit's own panel (lines on the simulated unit's
# standard input) show in the window with Follow the Unit on, and never
# with it off.
# usage: follow_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# The unit's panel: a FIFO held open for writing here, so the unit never
# sees its input end.
mkfifo "$work/panel"
exec 5<>"$work/panel"
sim_stdin="$work/panel"
press_on_unit() { echo "press $1" >&5; }
unit_screen_is_new() { ! cmp -s "$work/unit.png" "$work/unit-before.png"; }
# Presses a key on the unit's panel and waits until its screen has changed.
press_and_wait_for_unit() {
    cp "$work/unit.png" "$work/unit-before.png"
    press_on_unit "$1"
    wait_until 10 unit_screen_is_new
}
# Seconds, to a tenth, from $1 (an $EPOCHREALTIME) to now.
elapsed_since() { awk -v from="$1" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }'; }

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim

started=$EPOCHREALTIME
start_remote
check "the remote's window opens" test -n "$window"
panel_origin 440
check "at start, the mirror shows the unit's screen without a click" wait_until 20 lcd_matches
echo "measured: the unit's screen shown $(elapsed_since "$started") s after the remote started"

check "the unit's panel changes its screen (Program)" press_and_wait_for_unit Program
sleep 4
lcd_differs() { ! lcd_matches; }
check "with Follow the Unit off, that press never shows in the window" lcd_differs
stop "$remote_pid"
remote_pid=""

start_remote "$(printf '[follow]\nenabled=1\n')"
check "the remote opens again, following the unit" test -n "$window"
panel_origin 440
check "at start it shows the unit's screen" wait_until 20 lcd_matches
for key in Levels Cancel Setup; do
    check "the unit's panel changes its screen ($key)" press_and_wait_for_unit "$key"
    pressed=$EPOCHREALTIME
    check "with Follow the Unit on, $key on the unit's panel shows in the window" \
        wait_until 20 lcd_matches
    echo "measured: shown $(elapsed_since "$pressed") s after the press on the unit"
done

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
