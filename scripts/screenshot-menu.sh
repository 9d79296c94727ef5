#!/usr/bin/env bash
# Makes docs/menu-screen-update.png and docs/menu-file.png: tessivane-remote
# --demo on a virtual X display with Eventide > Screen Update open (Follow the
# Unit among its items), then the File menu (Quit last).
# usage: scripts/screenshot-menu.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"

# shellcheck source=scripts/screenshot_support.sh
. scripts/screenshot_support.sh

shoot_menus() {  # shoot_menus FILE: the window's top, where its menus open
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "400x330+${X}+${Y}" +repage "$1"
    echo "$1"
}

start_demo
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5
# A click on Eventide opens its menu; the pointer resting on Screen Update,
# its second item, opens that one.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 70)) $((Y + 8)) click 1
sleep 0.5
xdotool mousemove $((X + 90)) $((Y + 56))
sleep 0.5
shoot_menus docs/menu-screen-update.png
xdotool key Escape Escape
sleep 0.3
xdotool mousemove $((X + 20)) $((Y + 8)) click 1
sleep 0.5
shoot_menus docs/menu-file.png
