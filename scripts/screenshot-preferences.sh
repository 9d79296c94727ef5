#!/usr/bin/env bash
# Makes docs/preferences.png: tessivane-remote --demo on a virtual X display
# with Eventide > Setup opened from the keyboard; then docs/port-list.png, the
# Port list opened, with the whole path of an entry in its tooltip.
# usage: scripts/screenshot-preferences.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
out=docs/preferences.png

# shellcheck source=scripts/screenshot_support.sh
. scripts/screenshot_support.sh

start_demo
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key --window "$main" alt+e
sleep 0.3
xdotool key s
dialog=$(find_window "^Preferences$")
sleep 1
shoot_window "$dialog" "$out"

# The Port list's arrow, where the dialog above has it (in its own pixels,
# 794 x 434 of them), and the pointer left on the first entry for its tooltip.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH * 122 / 794)) $((Y + HEIGHT * 122 / 434)) click 1
sleep 0.5
xdotool mousemove_relative -- -40 24
sleep 1.5
import -window root "$work/root.png"
convert "$work/root.png" -crop "400x240+${X}+$((Y + HEIGHT * 90 / 434))" +repage docs/port-list.png
echo docs/port-list.png
