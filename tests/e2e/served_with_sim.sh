#!/usr/bin/env bash
# tessivane-served as a service runs it: cabled to tessivane-unit-sim on a
# pty, with a WebSocket client connected as a browser's page would be. A
# press from the client reaches the unit, SIGTERM ends the service within a
# second with the client still connected, and the secret shows nowhere. A
# port missing at start is one line on stderr, the page is served with the
# note, and once the unit appears a press reaches it. The demo serves its own
# simulated unit and prints its link first.
# usage: served_with_sim.sh SIM_BINARY SERVED_BINARY CLIENT_SCRIPT
set -euo pipefail
sim="$1"
served="$2"
client_script="$3"
python=/usr/bin/python3

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

# Waits (bounded) for a line of FILE to match the extended regex.
line_in() {
    local file="$1" pattern="$2"
    for _ in $(seq 200); do
        grep -qE -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
keys_reach_unit() {  # keys_reach_unit LOG KEY...: the keys, in order, are the log's last
    local log="$1"
    shift
    local expected
    expected=$(printf 'key %s\n' "$@")
    for _ in $(seq 200); do
        [ "$(grep '^key ' "$log" 2>/dev/null | tail -n "$#")" = "$expected" ] && return 0
        sleep 0.05
    done
    return 1
}
now_ms() { date +%s%3N; }

# start_served NAME ARG...: $served_pid, output in $work/NAME.out and .err.
start_served() {
    local name="$1"
    shift
    "$served" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    served_pid=$!
    pids+=("$served_pid")
}
# start_client NAME LINK ARG...: $client_pid, its lines in $work/NAME.
start_client() {
    local name="$1"
    shift
    "$python" "$client_script" "$@" >"$work/$name" 2>&1 &
    client_pid=$!
    pids+=("$client_pid")
}
# Sends SIGNAL and checks the service ends with status 0 within a second.
ends_within_a_second() {
    local signal="$1" start status=0
    start=$(now_ms)
    kill "-$signal" "$served_pid"
    wait "$served_pid" || status=$?
    elapsed=$(($(now_ms) - start))
    echo "  ($signal: ended in $elapsed ms with status $status)"
    [ "$status" -eq 0 ] && [ "$elapsed" -le 1000 ]
}
listening_port() {  # the port of the listening line in FILE
    sed -n 's/^tessivane-served: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1"
}

folder_of() { echo "$1/Brindlewick/Brindlewick's Tessivane Remote"; }

# --- The service on the unit, a client connected.
"$sim" --log "$work/sim.log" >"$work/sim.out" 2>&1 &
pids+=($!)
check "the simulated unit names its pty" line_in "$work/sim.out" '^pts/'
pty=$(head -n 1 "$work/sim.out")
export XDG_CONFIG_HOME="$work/config"
folder=$(folder_of "$XDG_CONFIG_HOME")
mkdir -p "$folder"
printf '[communication]\nmode=SERIAL\nscreenrequestdelay=0\n[serial]\nport=%s\n[webremote]\nmode=local\n' \
    "$pty" >"$folder/settings.ini"

# The trace is on: it too must never show the secret.
TESSIVANE_TRACE=1 start_served served --port 0 --log-traffic "$work/traffic.log"
check "it says where it listens" line_in "$work/served.out" '^tessivane-served: listening on '
check "on one line of stdout, naming 127.0.0.1 and the port" \
    test "$(wc -l <"$work/served.out")" -eq 1 -a -n "$(listening_port "$work/served.out")"
port=$(listening_port "$work/served.out")
token=$(sed -n 's/^token=//p' "$folder/settings.ini")
check "a new secret was saved in settings.ini" grep -qxE '[0-9a-f]{32}' <<<"$token"
link="http://127.0.0.1:$port/r/$token/"

start_client client "$link" Program Four Two
check "the client hears the hello" line_in "$work/client" '^hello 31$'
check "and the link's state" line_in "$work/client" '^state serial '"$pty"' \| '
check "and a screen" line_in "$work/client" '^screen$'
check "the client's presses reach the unit, in order" keys_reach_unit "$work/sim.log" Program Four Two
check "SIGTERM with the client connected ends the service within a second" ends_within_a_second TERM
check "the client sees the connection closed" line_in "$work/client" '^closed$'

check "the secret is not on stdout" test -z "$(grep -F "$token" "$work/served.out")"
check "nor on stderr, trace included" test -z "$(grep -F "$token" "$work/served.err")"
check "nor in the traffic log" test -z "$(grep -F "$token" "$work/traffic.log")"
check "the traffic log names the link" grep -qx "# serial $pty" "$work/traffic.log"
check "and the client's connection by its address" grep -qE ' web 127\.0\.0\.1:[0-9]+ opened$' "$work/traffic.log"
check "and its presses" grep -qE ' -> key Four$' "$work/traffic.log"

# --- A port that is not there at start: the unit comes later, behind a link.
late="$work/late-unit"
late_config="$work/config-late"
mkdir -p "$(folder_of "$late_config")"
printf '[communication]\nmode=SERIAL\nscreenrequestdelay=0\n[serial]\nport=%s\n[webremote]\nmode=local\n' \
    "$late" >"$(folder_of "$late_config")/settings.ini"
XDG_CONFIG_HOME="$late_config" start_served late --port 0
check "a missing port still listens" line_in "$work/late.out" '^tessivane-served: listening on '
check "and says why on stderr" line_in "$work/late.err" '^tessivane-served: Failed to open serial port! '
check "naming the port" grep -qF "$late" "$work/late.err"
late_token=$(sed -n 's/^token=//p' "$(folder_of "$late_config")/settings.ini")
start_client late-client "http://127.0.0.1:$(listening_port "$work/late.out")/r/$late_token/" \
    --after-screen Enter
check "the page's state carries a note saying why" line_in "$work/late-client" '^state serial .* \| .+'
"$sim" --link "$late" --log "$work/late-sim.log" >"$work/late-sim.out" 2>&1 &
pids+=($!)
check "once the unit is there, a screen comes" line_in "$work/late-client" '^screen$'
check "and the client's press reaches it" keys_reach_unit "$work/late-sim.log" Enter
check "the failed start was said once, on one line" test "$(wc -l <"$work/late.err")" -eq 1
check "SIGINT ends the service within a second" ends_within_a_second INT

# --- The demo: its own unit, settings in memory, a secret for the run.
demo_config="$work/config-demo"
XDG_CONFIG_HOME="$demo_config" start_served demo --demo --port 0 --log-traffic "$work/demo.log"
check "the demo listens" line_in "$work/demo.out" '^tessivane-served: listening on '
demo_link=$(head -n 1 "$work/demo.out")
demo_port=$(listening_port "$work/demo.out")
check "its first line is the whole link" \
    grep -qxE "http://127\.0\.0\.1:$demo_port/r/[0-9a-f]{32}/" <<<"$demo_link"
start_client demo-client "$demo_link" Program
check "a press from the demo's page reaches its unit" line_in "$work/demo.log" ' -> key Program$'
check "SIGTERM ends the demo within a second" ends_within_a_second TERM
check "the demo made no settings file" test ! -e "$demo_config"
demo_token=${demo_link%/}
demo_token=${demo_token##*/}
check "its secret is not in the traffic log" test -z "$(grep -F "$demo_token" "$work/demo.log")"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
