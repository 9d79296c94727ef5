#!/usr/bin/env bash
# Makes docs/demo-screenshot.png: tessivane-remote --demo on a virtual X
# display, a few keys clicked so the mirrored LCD shows a program page.
# usage: scripts/screenshot-demo.sh [REMOTE_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
remote="${1:-build/app/tessivane-remote}"
# shellcheck source=scripts/screenshot_support.sh
. scripts/screenshot_support.sh

start_demo
sleep 1
click 127 68 2      # PROGRAM
click 200 44        # 1
click 247 44        # 2
sleep 3
shoot_window "$main" docs/demo-screenshot.png
