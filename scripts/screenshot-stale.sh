#!/usr/bin/env bash
# Makes docs/stale-note.png: tessivane-remote --demo on a virtual X display,
# a program page mirrored, then the demo's unit told to go silent (SIGUSR1)
# and a key pressed: after the link's timeout the mirror is dimmed under its
# note.
# usage: scripts/screenshot-stale.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
# shellcheck source=scripts/screenshot_support.sh
. scripts/screenshot_support.sh

start_demo
sleep 1
click 127 68 2      # PROGRAM
click 200 44        # 1
click 247 44 3      # 2
kill -USR1 "$remote_pid"  # the demo's unit goes silent
click 331 234       # LEVELS: its screen request goes unanswered
for _ in $(seq 100); do grep -q "Mirror note: no answer" "$work/remote.out" && break; sleep 0.1; done
sleep 0.5
shoot_window "$main" docs/stale-note.png
