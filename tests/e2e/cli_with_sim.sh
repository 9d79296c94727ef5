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
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"
# Waits for the unit to log a key; it writes its log every 20 ms.
key_reaches_unit() {
    for _ in $(seq 100); do
        grep -qx "key $1" "$work/sim.log" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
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

start_sim --log "$work/sim.log"
check "simulated unit names its pty" test -e "/dev/$port"

check "press exits 0" "$cli" --port "$port" press Program Four Two Enter
check "screen --png exits 0" "$cli" --port "$port" screen --png "$work/screen.png"
# PNG signature, then the IHDR width and height as big-endian numbers: 240 x 64.
header=$(od -An -tx1 -N24 "$work/screen.png" | tr -d ' \n')
check "screen.png is a 240x64 PNG" test "$header" = "89504e470d0a1a0a0000000d49484452000000f000000040"
check "screen --png --scale 2 exits 0" "$cli" --port "$port" screen --png "$work/big.png" --scale 2
header=$(od -An -tx1 -N24 "$work/big.png" | tr -d ' \n')
check "big.png is a 480x128 PNG" test "$header" = "89504e470d0a1a0a0000000d49484452000001e000000080"
check "program 42 exits 0" "$cli" --port "$port" program 42
check "screen --ascii prints 32 lines" test "$("$cli" --port "$port" screen --ascii | wc -l)" -eq 32
"$cli" --port "$port" screen --text >"$work/text"
check "screen --text prints 16 lines" test "$(wc -l <"$work/text")" -eq 16
# Each line 120 braille patterns (U+2800 to U+28FF), three bytes each.
braille_line=$'(\xe2[\xa0-\xa3][\x80-\xbf]){120}'
check "of 120 braille patterns each" \
    test "$(LC_ALL=C grep -cxE "$braille_line" "$work/text")" -eq 16

set +e
"$cli" --port pts/99999 press One 2>"$work/err"
status=$?
set -e
check "a missing port exits 1" test "$status" -eq 1
check "with one line on stderr" test "$(wc -l <"$work/err")" -eq 1
check "the missing port is named with its cause" grep -q "pts/99999 does not exist" "$work/err"
check "settings.ini is unchanged" test "$(sha256sum "$folder/settings.ini")" = "$before"

# Absolute device paths, on the command line and in settings.ini, reach the unit whole.
check "--port /dev/$port exits 0" "$cli" --port "/dev/$port" press SoftKey4Hold
check "and the key reaches the unit" key_reaches_unit SoftKey4Hold
abs_folder="$work/config-abs/Brindlewick/Brindlewick's Tessivane Remote"
mkdir -p "$abs_folder"
printf '[communication]\nmode=SERIAL\n[serial]\nport=/dev/%s\n' "$port" >"$abs_folder/settings.ini"
abs_before=$(sha256sum "$abs_folder/settings.ini")
check "port=/dev/$port in settings.ini exits 0" \
    env XDG_CONFIG_HOME="$work/config-abs" "$cli" press SoftKey3Hold
check "and the key reaches the unit" key_reaches_unit SoftKey3Hold
check "and settings.ini still names /dev/$port" test "$(sha256sum "$abs_folder/settings.ini")" = "$abs_before"

# Values the link cannot use are refused with status 2, naming what is accepted.
for bad in "--baud 0" "--baud -1" "--baud garbage" "--parity oddd" "--flow rts" "--stopbits 3"; do
    # shellcheck disable=SC2086
    run_cli --port "$port" $bad press One
    check "$bad exits 2" test "$status" -eq 2
    check "$bad names the accepted values" grep -q "needs .*, not " "$work/err"
done
for scale in 0 5 2.5 x; do
    run_cli --port "$port" screen --png "$work/never.png" --scale "$scale"
    check "--scale $scale exits 2" test "$status" -eq 2
    check "--scale $scale names the accepted values" grep -q "^tessivane-cli: --scale needs 1, 2, 3 or 4" "$work/err"
    check "--scale $scale writes no file" test ! -e "$work/never.png"
done
for number in abc -1 1.5 0; do
    run_cli --port "$port" program "$number"
    check "program $number exits 2" test "$status" -eq 2
    check "program $number says what a number is" \
        grep -q "program needs a number of 1 to 8 digits" "$work/err"
done

kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
start_sim --misbehave silent
set +e
"$cli" --port "$port" screen --ascii >/dev/null 2>"$work/err"
status=$?
set -e
check "a silent unit exits 1" test "$status" -eq 1
check "and says so in one line" grep -q "no screen from the unit within 5000 ms" "$work/err"

# A unit that always answers short is asked again a few times, not for good.
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
start_sim --misbehave short:35
set +e
timeout 10 "$cli" --port "$port" screen --ascii >/dev/null 2>"$work/err"
status=$?
set -e
check "a unit answering short exits 1 within 10 s" test "$status" -eq 1
check "with one line on stderr" test "$(wc -l <"$work/err")" -eq 1
check "saying no screen came" grep -q "no screen from the unit within 5000 ms" "$work/err"

# After a short reply the unit is asked again, and the next answer brings
# noise before its dump: the dump is found behind the noise and saved.
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
rm -f "$work/sim.log"
start_sim --misbehave short-then-garbage:35 --log "$work/sim.log" --screen-png "$work/unit.png"
run_cli --port "$port" screen --png "$work/behind-noise.png"
check "a short reply, then noise before the dump, exits 0" test "$status" -eq 0
check "with nothing on stderr" test ! -s "$work/err"
# Waits for the unit to log N screen requests or more.
requests_logged() {
    local count
    for _ in $(seq 100); do
        count=$(grep -cx "screen request" "$work/sim.log" 2>/dev/null || true)
        [ "${count:-0}" -ge "$1" ] && return 0
        sleep 0.05
    done
    return 1
}
check "the unit was asked again after its short reply" requests_logged 2
check "the unit's own picture is there" test -s "$work/unit.png"
check "the saved PNG is the unit's screen" \
    test "$(compare -metric AE "$work/unit.png" "$work/behind-noise.png" null: 2>&1)" = 0

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
