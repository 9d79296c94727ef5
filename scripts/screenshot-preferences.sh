#!/usr/bin/env bash
# Makes docs/preferences.png: tessivane-remote --demo on a virtual X display
# with Eventide > Setup opened from the keyboard; then docs/port-list.png, the
# Port list opened, with the whole path of an entry in its tooltip; then the
# dialog again at twice the scale (docs/preferences-scale2.png) and with the
# font one point larger (docs/preferences-large-font.png), to see that its
# layout leaves nothing cut off.
# usage: scripts/screenshot-preferences.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
out=docs/preferences.png
# Room for the dialog at twice the scale.
screen=2048x1536x24

# shellcheck source=scripts/screenshot_support.sh
. scripts/screenshot_support.sh

# open_preferences: the remote started afresh, its Preferences dialog open
# from the keyboard; sets $dialog. The environment reaches the remote.
open_preferences() {
    start_demo
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    sleep 0.5
    xdotool key --window "$main" alt+e
    sleep 0.3
    xdotool key s
    dialog=$(find_window "^Preferences$")
    sleep 1
}

open_preferences
shoot_window "$dialog" "$out"

# The Port list's arrow, where the dialog above has it (in its own pixels,
# 788 x 520 of them), and the pointer left on the first entry for its tooltip.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH * 138 / 788)) $((Y + HEIGHT * 128 / 520)) click 1
sleep 0.5
xdotool mousemove_relative -- -40 24
sleep 1.5
import -window root "$work/root.png"
convert "$work/root.png" -crop "400x240+${X}+$((Y + HEIGHT * 92 / 520))" +repage docs/port-list.png
echo docs/port-list.png
stop_demo

QT_SCALE_FACTOR=2 open_preferences
shoot_window "$dialog" docs/preferences-scale2.png
stop_demo

# Qt's generic X11 theme sets its text in 9 points: fonts 10/9 as dense make
# that 10 points. High-DPI scaling is off, so only the fonts grow (and the
# style's few DPI-scaled metrics), not the whole window as at a larger scale.
QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=107 open_preferences
shoot_window "$dialog" docs/preferences-large-font.png
