#!/usr/bin/env bash
# A start on a machine with no MIDI or audio system, with MIDI wanted (mode
# SYSEX) and the audio pass-through on: nothing on stderr, where alsa-lib,
# JACK and RtMidi would otherwise complain; with TESSIVANE_TRACE=1 one line
# says why MIDI is unavailable.
# usage: quiet_start_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

export XDG_CONFIG_HOME="$work/config"
# A desktop session has one; without it Qt itself warns.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No sound system at all, whatever this machine has: an ALSA configuration
# with no sequencer, a JACK server name nobody serves, no server started for
# it, and no PulseAudio.
: >"$work/alsa.conf"
export ALSA_CONFIG_PATH="$work/alsa.conf"
export JACK_DEFAULT_SERVER="quiet-start-$$"
export JACK_NO_START_SERVER=1
export PULSE_SERVER="unix:$work/no-pulse"
# Under LeakSanitizer the checker lists the suppressions it used on stderr at
# exit: its own output, not the program's. A leak it finds still shows there.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"
mkdir -p "$folder"
printf '[communication]\nmode=SYSEX\n[audio]\ndisableoutput=0\n' >"$folder/settings.ini"
start_display

# run_to_first_frame NAME [VARIABLE=VALUE...]: the program quits by itself
# after its first frame; its stdout and stderr go to $work/NAME.out, .err.
run_to_first_frame() {
    local name="$1"
    shift
    env TESSIVANE_REPORT_FIRST_FRAME=1 "$@" timeout 60 "$remote" \
        >"$work/$name.out" 2>"$work/$name.err"
}

run_to_first_frame quiet
check "the start reaches its first frame" grep -q "^first frame: " "$work/quiet.out"
check "and prints nothing on stderr" test ! -s "$work/quiet.err" || cat "$work/quiet.err"

run_to_first_frame traced TESSIVANE_TRACE=1
check "with the trace on it reaches its first frame" grep -q "^first frame: " "$work/traced.out"
check "and says once why MIDI is unavailable" \
    test "$(grep -c "^MIDI unavailable: " "$work/traced.err")" -eq 1 || cat "$work/traced.err"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
