#!/usr/bin/env bash
# Sets everything up, builds, and drives the simulated unit from the command
# line: a short tour of pressing keys and fetching the screen.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=$(scripts/build.sh plain | tail -n 1)
sim="$build/sim/tessivane-unit-sim"
cli="$build/cli/tessivane-cli"

log=$(mktemp)
"$sim" >"$log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do
    [ -s "$log" ] && break
    sleep 0.05
done
port=$(head -n 1 "$log")
echo "simulated unit on /dev/$port"

step() {
    echo
    echo "\$ tessivane-cli --port $port $*"
    "$cli" --port "$port" "$@"
}
step screen --ascii
step press Program
step screen --ascii
step program 42
step screen --ascii
step press SoftKey2 Increase Increase
step screen --png demo-screen.png
echo "screen written to demo-screen.png"
