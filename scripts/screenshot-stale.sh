#!/usr/bin/env bash
# Makes docs/stale-note.png: tessivane-remote --demo on a virtual X display,
# a program page mirrored, then the demo's unit told to go silent (SIGUSR1)
# and a key pressed: after the link's timeout the mirror is dimmed under its
# note.
# usage: scripts/screenshot-stale.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
out=docs/stale-note.png

work=$(mktemp -d)
xvfb_pid=""
remote_pid=""
cleanup() {
    [ -n "$remote_pid" ] && kill "$remote_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

XDG_CONFIG_HOME="$work" TESSIVANE_TRACE=1 "$remote" --demo >"$work/remote.out" 2>&1 &
remote_pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Brindlewick's Tessivane Remote" | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$window")"
panel_x=$X
panel_y=$((Y + HEIGHT - 440))
click() {  # click X Y in panel pixels, then give the screen time to follow
    xdotool mousemove $((panel_x + $1)) $((panel_y + $2)) click 1
    sleep "${3:-0.3}"
}
sleep 1
click 127 68 2      # PROGRAM
click 200 44        # 1
click 247 44 3      # 2
kill -USR1 "$remote_pid"  # the demo's unit goes silent
click 331 234       # LEVELS: its screen request goes unanswered
for _ in $(seq 100); do grep -q "Mirror note: no answer" "$work/remote.out" && break; sleep 0.1; done
sleep 0.5
import -window root "$work/root.png"
convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out"
