#!/usr/bin/env bash
# Makes docs/preferences.png: tessivane-remote --demo on a virtual X display
# with Eventide > Setup opened from the keyboard.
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
