#!/usr/bin/env bash
# tessivane-remote on a virtual X display, cabled to tessivane-unit-sim behind
# a stable link name, as a by-id name stands for a USB adapter: the unit is
# killed mid-session and a new one comes up on a new pseudo-terminal behind
# the same name. Meanwhile the mirror is dimmed under a note and no message
# box opens; once the unit is back, a click reaches it and the mirror shows
# its screen. Then a unit that stays silent: the note comes within the
# link's timeout.
# usage: reconnect_under_xvfb.sh SIM_BINARY REMOTE_BINARY [RETURN_LIMIT_SECONDS]
set -uo pipefail
sim="$1"
remote="$2"
# How soon after the unit's return the click and the screen must get through;
# the sanitizer builds run everything several times slower.
return_limit="${3:-2}"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

export XDG_CONFIG_HOME="$work/config"
export TESSIVANE_TRACE=1  # the remote says on stderr which note it shows
link="$work/h8000"

# The note is drawn in amber, a colour the one-bit LCD never shows.
amber_pixels() {
    import -window root "$work/note-shot.png" 2>/dev/null || return 1
    convert "$work/note-shot.png" -crop "392x98+$((panel_x + 3))+$((panel_y + 337))" +repage \
        -fuzz 20% -fill black +opaque '#FFC04A' -fill white -opaque '#FFC04A' \
        -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}
note_shown() { [ "$(amber_pixels)" -gt 40 ]; }
no_note() { [ "$(amber_pixels)" -eq 0 ]; }
note_said() { grep -qF "Mirror note: $1" "$work/remote.out"; }
elapsed_since() { echo "$(( $(date +%s%N) / 1000000 - $1 ))"; }
now_ms() { echo "$(( $(date +%s%N) / 1000000 ))"; }

start_display
start_sim --link "$link"
port="$link"
start_remote
check "the remote's window opens" test -n "$window"
panel_origin 440

# A screen of the first unit's that a fresh unit does not show: its program page.
click_at 127 68
check "Program reaches the first unit" wait_until 5 key_line_is 1 Program
check "the mirror shows the first unit's screen" wait_until 10 lcd_matches
check "and no note" no_note
cp "$work/unit.png" "$work/first-unit.png"

kill -KILL "$sim_pid"
wait "$sim_pid" 2>/dev/null
sim_pid=""
check "the mirror says the unit is gone" wait_until 5 note_shown
check "naming the link and that the remote waits for it" \
    note_said "$link disconnected, waiting for it"
click_at 127 68  # a press into the void: dropped, not a box
sleep 1
check "no message box while the unit is away" bash -c "! $(declare -f has_box); ! has_box"

returned_at=$(now_ms)
start_sim --link "$link"
check "the new unit is on a new pseudo-terminal behind the same link" \
    test "$(readlink "$link")" != "" -a -e "$link"
check "the remote asks the returned unit for its screen" wait_until "$return_limit" \
    bash -c "grep -q '^screen request$' '$work/sim.log'"
click_at 331 234  # Levels: the unit's levels page, always refreshed
check "within $return_limit s of its return, a click reaches the new unit" \
    wait_until "$return_limit" key_line_is 1 Levels
echo "measured: the click reached the new unit $(elapsed_since "$returned_at") ms after its return"
check "and the mirror shows the new unit's screen" wait_until "$return_limit" lcd_matches
echo "measured: the mirror matched $(elapsed_since "$returned_at") ms after the unit's return"
check "the new screen differs from the first unit's" \
    bash -c "[ \"\$(compare -metric AE '$work/unit.png' '$work/first-unit.png' null: 2>&1)\" != 0 ]"
check "the note is gone with the good dump" wait_until 5 no_note
check "no message box opened at any time" bash -c "$(declare -f has_box); ! has_box"

# A unit that stays silent: the request's answer is overdue after the link's
# timeout (3.5 s), and the mirror says so.
stop "$sim_pid"
start_sim --link "$link" --misbehave silent
check "the silent unit is back behind the link" wait_until 10 \
    bash -c "grep -q '^screen request$' '$work/sim.log'"
asked_at=$(now_ms)
check "the note appears within the link's timeout" wait_until 5 note_said "no answer from $link"
echo "measured: the no-answer note came $(elapsed_since "$asked_at") ms after the request was seen"
check "and is drawn" wait_until 2 note_shown
check "still no message box" bash -c "$(declare -f has_box); ! has_box"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
