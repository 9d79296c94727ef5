#!/usr/bin/env bash
# Bursts of real clicks (XTest through xdotool) on the remote's keypad, cabled
# to a tessivane-unit-sim that logs every message it receives: every press
# must reach the unit, in the order clicked, with the number keys' screen
# refresh on and off; a burst asks for the screen once, after its last key;
# a burst while the mirror follows the unit arrives whole too.
# usage: burst_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# Key centres on the panel, in panel pixels.
declare -A centre=(
    [One]="200 44" [Two]="247 44" [Three]="295 44"
    [Four]="200 87" [Five]="247 87" [Six]="295 87"
    [Seven]="200 131" [Eight]="247 131" [Nine]="295 131"
    [Zero]="247 175" [Enter]="341 175"
)
# Fifty digits with repeats, runs of three and descending steps: a sender
# that merges repeats or sorts by key loses or swaps some of them.
burst=(Nine Nine Three One One One Zero Seven Five Five Two Eight Eight Eight Four Six Zero Zero
    Nine Three Two One Seven Seven Six Five Four Three Two One Zero Nine Eight Seven Six Five
    Five Five One Two Three Nine Nine Zero Four Four Six Eight Two One)

# Clicks NAME... GAP_SECONDS apart in one xdotool run, so the gaps are not
# the shell's. Button down and up, not xdotool's "click", which waits about
# 100 ms after each click in a chain.
click_keys() {  # click_keys GAP NAME...
    local gap="$1" name x y
    shift
    local chain=()
    for name in "$@"; do
        read -r x y <<<"${centre[$name]}"
        chain+=(mousemove $((panel_x + x)) $((panel_y + y)) mousedown 1 mouseup 1 sleep "$gap")
    done
    xdotool "${chain[@]}"
}

log_lines() { grep -cE '^(key |screen request$)' "$work/sim.log"; }
# The unit's log from line FROM on (keys and requests, in arrival order).
log_from() { grep -E '^(key |screen request$)' "$work/sim.log" | tail -n +"$1"; }
keys_from() { log_from "$1" | grep '^key ' | sed 's/^key //'; }
has_keys_from() { [ "$(keys_from "$1" | wc -l)" -ge "$2" ]; }
expected_list() { printf '%s\n' "$@"; }

groups() {  # groups NUMS_FLAG: every screen-update group on, the number keys' as given
    printf '[screenupdate]\nIDC_SCREEN_UPDATE_ON_NUMS=%s\n' "$1"
    local group
    for group in UPDWN CXL ENT SOFT CURSOR SELECT PARAM PROGRAM PROC; do
        printf 'IDC_SCREEN_UPDATE_ON_%s=1\n' "$group"
    done
}

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim
for nums in 1 0; do
    start_remote "$(groups "$nums")"
    check "the remote's window opens (number keys' refresh $nums)" test -n "$window"
    panel_origin 440
    for gap in 0.08 0.01; do
        sleep 1.5  # whatever the last burst asked for has come back
        from=$(($(log_lines) + 1))
        click_keys "$gap" "${burst[@]}"
        wait_until 20 has_keys_from "$from" "${#burst[@]}"
        check "fifty clicks ${gap}s apart, refresh $nums: all reach the unit in click order" \
            test "$(keys_from "$from")" = "$(expected_list "${burst[@]}")"
    done

    sleep 1.5
    from=$(($(log_lines) + 1))
    click_keys 0.01 One Two Three Enter
    four_then_request() {
        [ "$(log_from "$from")" = "$(printf 'key One\nkey Two\nkey Three\nkey Enter\nscreen request')" ]
    }
    check "1 2 3 Enter 10 ms apart, refresh $nums: four keys in order, then one request" \
        wait_until 10 four_then_request || log_from "$from" | sed 's/^/  | /'

    sleep 1
    check "and no second request" four_then_request
    stop "$remote_pid"
    remote_pid=""
done

# Following the unit, the program's own screen requests run between the
# keys: a burst still arrives whole and in order.
start_remote "$(groups 1)$(printf '\n[follow]\nenabled=1\n')"
check "the remote's window opens, following the unit" test -n "$window"
panel_origin 440
sleep 1.5
from=$(($(log_lines) + 1))
click_keys 0.01 "${burst[@]}"
wait_until 20 has_keys_from "$from" "${#burst[@]}"
check "fifty clicks 0.01s apart while following the unit: all reach the unit in click order" \
    test "$(keys_from "$from")" = "$(expected_list "${burst[@]}")"
stop "$remote_pid"
remote_pid=""

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
