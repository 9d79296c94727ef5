#!/usr/bin/env bash
# Runs a Qt test program on the xcb platform against a private Xvfb, for what
# the offscreen platform only imitates (the clipboard of a real X server).
# Xvfb now and then refuses a new client while it resets; a run that dies
# with "could not connect to display" is started again, not failed.
# usage: xcb_under_xvfb.sh TEST_PROGRAM [ARGUMENTS...]
set -uo pipefail
program="$1"
shift
# shellcheck source=../e2e/xvfb_support.sh
source "$(dirname "$0")/../e2e/xvfb_support.sh"

start_display
for attempt in 1 2 3; do
    QT_QPA_PLATFORM=xcb "$program" "$@" 2>&1 | tee "$work/test.out"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ]; then
        exit 0
    fi
    if ! grep -q "could not connect to display" "$work/test.out"; then
        exit "$status"
    fi
    echo "note: Xvfb refused the test's connection (attempt $attempt)"
done
echo "no connection to Xvfb in 3 tries"
exit 1
