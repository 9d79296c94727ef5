#!/usr/bin/env bash
# Makes docs/demo-screenshot.png: tessivane-remote --demo on a virtual X
# display, a few keys clicked so the mirrored LCD shows a program page.
# usage: scripts/screenshot-demo.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
out=docs/demo-screenshot.png

work=$(mktemp -d)
xvfb_pid=""
remote_pid=""
cleanup() {
    [ -n "$remote_pid" ] && kill "$remote_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
done
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

XDG_CONFIG_HOME="$work" "$remote" --demo >/dev/null 2>&1 &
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
click 247 44        # 2
sleep 3
import -window root "$work/root.png"
convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out"
