#!/usr/bin/env bash
# tessivane-remote driven with real mouse events on a virtual X display, cabled
# to a tessivane-unit-sim that logs every key it receives and keeps its screen
# as a PNG: keys, holds, LCD clicks, the mirrored picture, the display checkbox,
# and shutdown, also while a message box from the serial worker is open.
# usage: remote_under_xvfb.sh SIM_BINARY REMOTE_BINARY CLOSE_WINDOW_BINARY
set -uo pipefail
sim="$1"
remote="$2"
close_window="$3"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim
start_remote
check "the remote's window opens" test -n "$window"
panel_origin 440
window_geometry
check "the client area is 397 wide and 440 + menu high" \
    test "$win_w" -eq 397 -a "$win_h" -gt 440 -a "$win_h" -lt 480
menu_height=$((win_h - 440))

# Every key area, its centre clicked: the unit must receive exactly that key next.
# name left top right bottom, in the order the panel creates them.
while read -r name left top right bottom; do
    expected=$(($(key_lines) + 1))
    click_at $(((left + right) / 2)) $(((top + bottom) / 2))
    check "a click on the $name area sends $name" wait_until 5 key_line_is "$expected" "$name"
done < <(key_areas)

expected=$(($(key_lines) + 1))
move_to 127 68
xdotool mousedown 1
sleep 0.6
xdotool mouseup 1
check "holding PROGRAM for 0.6 s sends ProgramHold" wait_until 5 key_line_is "$expected" ProgramHold
sleep 0.5
check "and nothing more after the release" test "$(key_lines)" -eq "$expected"

expected=$(($(key_lines) + 1))
click_at 55 425
check "a click on soft key 1's label on the LCD sends SoftKey1" \
    wait_until 5 key_line_is "$expected" SoftKey1
expected=$(($(key_lines) + 1))
click_at 10 343
check "a click on the LCD's top-left corner sends Processor" \
    wait_until 5 key_line_is "$expected" Processor

# Let the refreshes those keys asked for run out before counting requests.
sleep 3
requests=$(request_lines)
keys=$(key_lines)
move_to 200 370
xdotool click --repeat 2 --delay 80 1
more_requests_than() { [ "$(request_lines)" -gt "$1" ]; }
check "a double click on the LCD asks for a fresh screen" \
    wait_until 5 more_requests_than "$requests"
check "and presses no key" test "$(key_lines)" -eq "$keys"

check "the mirrored LCD shows the unit's screen" wait_until 10 lcd_matches
echo "measured: $differing of $((392 * 98)) LCD pixels differ from the unit's screen"
convert "$work/expected.png" -format '%[fx:round(mean*100)]' info: >"$work/white" 2>/dev/null
check "the unit's screen has both black and white (the comparison means something)" \
    test "$(cat "$work/white")" -gt 0 -a "$(cat "$work/white")" -lt 100

click_at 15 316
client_height_is() { window_geometry && [ "$win_w" -eq 397 ] && [ "$win_h" -eq "$1" ]; }
check "the checkbox hides the LCD: client 397 x 334 + menu" \
    wait_until 5 client_height_is $((334 + menu_height))
panel_origin 334
click_at 15 316
check "and a second click brings it back: 397 x 440 + menu" \
    wait_until 5 client_height_is $((440 + menu_height))
panel_origin 440

exited_with_0() { ! kill -0 "$remote_pid" 2>/dev/null && wait "$remote_pid" 2>/dev/null; }
# What the program said, for a failed exit check.
show_exit() {
    if kill -0 "$remote_pid" 2>/dev/null; then echo "  still running"; else
        wait "$remote_pid" 2>/dev/null
        echo "  exit status $?"
    fi
    tail -n 20 "$work/remote.out" | sed 's/^/  | /'
}
"$close_window" "$window"
check "closing the window: the program exits 0 within a second" wait_until 1 exited_with_0 ||
    show_exit
stop "$remote_pid"
remote_pid=""

# A message box opened by the serial worker: a dump of the wrong size.
stop "$sim_pid"
start_sim --misbehave wrong-size
# The worker waits in the box, and the main window stays closable meanwhile.
for ending in close SIGTERM; do
    start_remote
    panel_origin 440
    move_to 200 370
    xdotool click --repeat 2 --delay 80 1
    check "a wrong-size dump opens a message box ($ending)" wait_until 15 has_box
    if [ "$ending" = close ]; then
        "$close_window" "$window"
    else
        kill -TERM "$remote_pid"
    fi
    check "$ending with the box open: the program exits 0 within a second" \
        wait_until 1 exited_with_0 || show_exit
    stop "$remote_pid"
    remote_pid=""
done

# The longest screen request delay the program takes (10 s; a larger stored
# value is taken as that): a Program press waits it on the poll thread, and
# shutdown does not.
stop "$sim_pid"
start_sim
screen_request_delay=10000
start_remote
unset screen_request_delay
panel_origin 440
expected=$(($(key_lines) + 1))
click_at 127 68
check "with the longest request delay, Program reaches the unit" \
    wait_until 5 key_line_is "$expected" Program
kill -TERM "$remote_pid"
check "and SIGTERM during its wait: the program exits 0 within a second" \
    wait_until 1 exited_with_0 || show_exit
stop "$remote_pid"
remote_pid=""

# The unit's line vanishes mid-dump (the unit is killed): the remote says so
# once in its trace, then costs nothing, and a press brings one box.
stop "$sim_pid"
start_sim
export TESSIVANE_TRACE=1
start_remote
unset TESSIVANE_TRACE
panel_origin 440
requests=$(request_lines)
move_to 200 370
xdotool click --repeat 2 --delay 80 1
wait_until 5 more_requests_than "$requests"
sleep 0.15  # the dump takes about 0.37 s: cut it in the middle
# What the MIDI and audio libraries said at start-up (no MIDI system here) is
# not the program's doing: only lines written from here on count.
lines_at_cut=$(wc -l <"$work/remote.out")
kill -KILL "$sim_pid"
wait "$sim_pid" 2>/dev/null
sim_pid=""
sleep 1
cpu_ticks() { awk '{print $14 + $15}' "/proc/$remote_pid/stat"; }
ticks_before=$(cpu_ticks)
sleep 5
ticks=$(($(cpu_ticks) - ticks_before))
echo "measured: $ticks CPU ticks of $(getconf CLK_TCK) a second over 5 s after the line vanished"
# 0.2 % of a core over 5 s is 10 ms: one tick.
check "with the line gone the idle program uses under 0.2 % of a core" test "$ticks" -le 1
lines_since_cut() { tail -n +$((lines_at_cut + 1)) "$work/remote.out"; }
check "and writes at most a few trace lines" test "$(lines_since_cut | grep -cv QStandardPaths)" -le 3 ||
    lines_since_cut | sed 's/^/  | /'
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l; }
click_at 127 68
check "a press on the dead link opens a message box" wait_until 5 has_box
sleep 1
check "one box, not two stacked" test "$(visible_windows)" -eq 2
"$close_window" "$window"
check "closing the window with the box open: exit 0 within a second" \
    wait_until 1 exited_with_0 || show_exit
stop "$remote_pid"
remote_pid=""

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
