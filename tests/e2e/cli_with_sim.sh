#!/usr/bin/env bash
# tessivane-unit-sim and tessivane-cli used together from a shell, as a user would.
# usage: cli_with_sim.sh SIM_BINARY CLI_BINARY
set -euo pipefail
sim="$1"
cli="$2"

work=$(mktemp -d)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Starts the simulated unit and sets $port to the name it prints first.
start_sim() {
    "$sim" "$@" >"$work/sim.out" 2>&1 &
    sim_pid=$!
    for _ in $(seq 200); do
        [ -s "$work/sim.out" ] && break
        sleep 0.05
    done
    port=$(head -n 1 "$work/sim.out")
}

# A settings.ini the command line must read but never change.
export XDG_CONFIG_HOME="$work/config"
folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"
mkdir -p "$folder"
printf '[communication]\nmode=SERIAL\nscreenrequestdelay=0\n' >"$folder/settings.ini"
before=$(sha256sum "$folder/settings.ini")

start_sim
check "simulated unit names its pty" test -e "/dev/$port"

check "press exits 0" "$cli" --port "$port" press Program Four Two Enter
check "screen --png exits 0" "$cli" --port "$port" screen --png "$work/screen.png"
# PNG signature, then the IHDR width and height as big-endian numbers: 240 x 64.
header=$(od -An -tx1 -N24 "$work/screen.png" | tr -d ' \n')
check "screen.png is a 240x64 PNG" test "$header" = "89504e470d0a1a0a0000000d49484452000000f000000040"
check "program 42 exits 0" "$cli" --port "$port" program 42
check "screen --ascii prints 32 lines" test "$("$cli" --port "$port" screen --ascii | wc -l)" -eq 32

set +e
"$cli" --port pts/99999 press One 2>"$work/err"
status=$?
set -e
check "a missing port exits 1" test "$status" -eq 1
check "with one line on stderr" test "$(wc -l <"$work/err")" -eq 1
check "settings.ini is unchanged" test "$(sha256sum "$folder/settings.ini")" = "$before"

kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
start_sim --misbehave silent
set +e
"$cli" --port "$port" screen --ascii >/dev/null 2>"$work/err"
status=$?
set -e
check "a silent unit exits 1" test "$status" -eq 1
check "and says so in one line" grep -q "no screen from the unit within 5000 ms" "$work/err"

echo "$(( 11 - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
