#!/usr/bin/env bash
# A traffic log that cannot be opened ends both programs at once with status 2
# and one line that names the file and the cause, before any window or link:
# the remote runs here with no display at all, where reaching its window would
# end it otherwise.
# usage: traffic_log_refused.sh REMOTE_BINARY CLI_BINARY
set -euo pipefail
remote="$1"
cli="$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

# The directory holding the log is missing; a directory is no log either.
for log in "$work/missing/traffic.log" "$work"; do
    for program in remote cli; do
        set +e
        if [ "$program" = remote ]; then
            env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
                "$remote" --demo --log-traffic "$log" >"$work/out" 2>"$work/err"
        else
            "$cli" --port pts/99999 --log-traffic "$log" press One >"$work/out" 2>"$work/err"
        fi
        status=$?
        set -e
        check "$program, $log: status 2" test "$status" -eq 2
        check "$program, $log: one line" test "$(wc -l <"$work/err")" -eq 1
        check "$program, $log: names the file" grep -qF "cannot open the traffic log $log: " "$work/err"
    done
done
check "no settings folder was made" test ! -e "$XDG_CONFIG_HOME"
check "the missing directory was not made" test ! -e "$work/missing"

[ "$failures" -eq 0 ]
