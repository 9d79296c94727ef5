#!/usr/bin/env bash
# Makes docs/preferences.png: tessivane-remote --demo on a virtual X display
# with Eventide > Setup opened from the keyboard.
# usage: scripts/screenshot-preferences.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
out=docs/preferences.png

work=$(mktemp -d)
xvfb_pid=""
remote_pid=""
cleanup() {
    [ -n "$remote_pid" ] && kill "$remote_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to us.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

find_window() {  # find_window NAME: the first visible window of that name, waiting for it
    local found=""
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" | head -n 1) && [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# The remote may start before the display answers; start it again then.
for _ in 1 2 3; do
    XDG_CONFIG_HOME="$work" "$remote" --demo >"$work/remote.out" 2>&1 &
    remote_pid=$!
    sleep 1
    kill -0 "$remote_pid" 2>/dev/null && break
    grep -q "could not connect to display" "$work/remote.out" || break
done
main=$(find_window "Brindlewick's Tessivane Remote")
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key --window "$main" alt+e
sleep 0.3
xdotool key s
dialog=$(find_window "^Preferences$")
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
import -window root "$work/root.png"
convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out"
