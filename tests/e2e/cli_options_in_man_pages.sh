#!/usr/bin/env bash
# Each program's manual page lists the long options its --help does, no more
# and no fewer, so that neither can gain or lose an option unnoticed. An
# option counts in the page where it heads a tagged paragraph (.TP), which is
# how the pages list them; options named in running text or examples, such as
# another program's, do not.
# usage: cli_options_in_man_pages.sh PROGRAM MAN_PAGE [PROGRAM MAN_PAGE]...
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

long_options() {
    grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u
}

while [ "$#" -ge 2 ]; do
    program="$1"
    page="$2"
    shift 2
    name=$(basename "$program")
    # The remote answers --help before it looks for a display.
    if ! env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >"$work/help"; then
        echo "FAILED: $name --help did not end with status 0"
        failures=$((failures + 1))
        continue
    fi
    long_options <"$work/help" >"$work/from-help"
    awk 'tagged { print } { tagged = ($0 ~ /^\.TP/) }' "$page" | sed 's/\\-/-/g' |
        long_options >"$work/from-page"
    if [ ! -s "$work/from-help" ]; then
        echo "FAILED: $name --help lists no options"
        failures=$((failures + 1))
    elif diff_lines=$(diff "$work/from-help" "$work/from-page"); then
        echo "ok: $name: $(wc -l <"$work/from-help") options in --help and $(basename "$page")"
    else
        echo "FAILED: $name: --help (<) and $(basename "$page") (>) differ:"
        echo "$diff_lines" | grep '^[<>]'
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ]
