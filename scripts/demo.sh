#!/usr/bin/env bash
# Sets everything up, builds, and opens the remote's window on a simulated
# unit: no hardware needed, and no settings file of the user's is touched.
# `scripts/demo.sh --midi` links the two over MIDI on a JACK server of their
# own instead of a pseudo-terminal. The command-line tour is scripts/cli-demo.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

midi=0
if [ "${1:-}" = "--midi" ]; then
    midi=1
    shift
fi

scripts/setup.sh
build=$(scripts/build.sh plain | tail -n 1)
if [ "$midi" = 0 ]; then
    exec "$build/app/tessivane-remote" --demo "$@"
fi

# The MIDI demo: a private JACK server on the dummy driver, the simulated
# unit on its MIDI ports, and a settings folder of its own that selects them.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER="tessivane-demo-$$"
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && break
    sleep 0.1
done

"$build/sim/tessivane-unit-sim" --midi --midi-piece-size 1024 >"$work/ports" 2>"$work/sim.log" &
pids+=($!)
for _ in $(seq 100); do
    [ "$(wc -l <"$work/ports")" -ge 2 ] && break
    sleep 0.1
done
unit_out=$(sed -n 's/^midi-out //p' "$work/ports")
unit_in=$(sed -n 's/^midi-in //p' "$work/ports")
if [ -z "$unit_out" ] || [ -z "$unit_in" ]; then
    echo "demo: the simulated unit did not start on MIDI:" >&2
    cat "$work/sim.log" "$work/jackd.log" >&2
    exit 1
fi

folder="$work/config/Brindlewick/Brindlewick's Tessivane Remote"
mkdir -p "$folder"
printf '[communication]\nmode=SYSEX\n[midi]\nindev=%s\noutdev=%s\n' "$unit_out" "$unit_in" \
    >"$folder/settings.ini"
XDG_CONFIG_HOME="$work/config" "$build/app/tessivane-remote" "$@"
