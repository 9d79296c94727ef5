#!/usr/bin/env bash
# tessivane-served's answers that need no unit: --version, --help,
# --print-link, and what it refuses, each with one line on stderr and the
# status the service manager goes by. A settings.ini it cannot read is left
# exactly as it was.
# usage: served_command_line.sh SERVED_BINARY VERSION
set -euo pipefail
served="$1"
version="$2"

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"
cli="$served"  # run_cli's program

export XDG_CONFIG_HOME="$work/config"
folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"
settings="$folder/settings.ini"
write_settings() {
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$folder"
    printf '%b' "$1" >"$settings"
}
# Everything dpkg or a backup would see of the file: its bytes, mode, owner
# and inode.
outline() { stat -c '%i %a %u %s %Y' "$1" && { [ -d "$1" ] || sha256sum <"$1"; }; }

# refused DESCRIPTION STATUS FRAGMENT ARG...: the status, nothing on stdout,
# and one line on stderr that holds FRAGMENT.
refused() {
    local what="$1" expected="$2" fragment="$3"
    shift 3
    run_cli "$@"
    check "$what: status $expected" test "$status" -eq "$expected"
    check "$what: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
    check "$what: names the mistake" grep -qF -- "tessivane-served: $fragment" "$work/err"
    check "$what: nothing on stdout" test ! -s "$work/out"
}

# --- What it answers without settings.
for line in "--version" "--version --bogus" "--port 1 --version"; do
    # shellcheck disable=SC2086
    run_cli $line
    check "$line: status 0 and the name and version" \
        test "$status" -eq 0 -a "$(cat "$work/out")" = "tessivane-served $version"
done
run_cli --help --port x
check "--help: status 0" test "$status" -eq 0
check "--help: the usage on stdout" grep -q "^usage: tessivane-served " "$work/out"
check "--help: nothing on stderr" test ! -s "$work/err"
check "no settings folder was made" test ! -e "$XDG_CONFIG_HOME"

# --- The command line.
refused "bad mode" 2 '--mode needs local or network, not "lan"' --mode lan
refused "mode off" 2 '--mode needs local or network, not "off"' --mode off
refused "port past 65535" 2 '--port needs a whole number from 1 to 65535, not "65536"' --port 65536
refused "port of letters" 2 '--port needs a whole number from 1 to 65535, not "http"' --port http
refused "unknown option" 2 'unknown option: "--daemon"' --daemon
refused "demo and print-link" 2 "--print-link and --demo do not go together" --demo --print-link
refused "an unwritable traffic log" 2 "cannot open the traffic log $work/missing/t.log" \
    --mode local --log-traffic "$work/missing/t.log"
check "a refused line made no settings folder" test ! -e "$XDG_CONFIG_HOME"

# --- What settings.ini asks for.
off_with_port='[communication]\nmode=SERIAL\n[serial]\nport=pts/99999\n[webremote]\nmode=off\n'
write_settings "$off_with_port"
before=$(outline "$settings")
refused "the web remote off" 2 "the web remote is off in settings.ini; turn it on there" --port 9000
check "which leaves settings.ini alone" test "$(outline "$settings")" = "$before"
write_settings '[communication]\nmode=SYSEX\n[webremote]\nmode=local\n'
before=$(outline "$settings")
refused "a MIDI link" 2 "settings.ini links the unit by MIDI ([communication] mode=SYSEX); tessivane-served serves the serial link only" --port 0
check "which leaves settings.ini alone" test "$(outline "$settings")" = "$before"
write_settings '[webremote]\nmode=local\n'
refused "no link at all" 2 "settings.ini names no link to the unit" --port 0
unset XDG_CONFIG_HOME
HOME="" refused "no configuration folder" 1 "neither XDG_CONFIG_HOME nor HOME names a configuration folder" --mode local
export XDG_CONFIG_HOME="$work/config"

# A file that cannot be read is never written over, whatever would be saved.
unreadable() {  # unreadable DESCRIPTION CAUSE: on the settings.ini made just before
    local what="$1" cause="$2"
    before=$(outline "$settings")
    for line in "--mode local --port 0" "--mode local --print-link"; do
        # shellcheck disable=SC2086
        refused "$what, $line" 1 "cannot read $settings ($cause); it is left as it is" $line
        check "$what, $line: left as it was" test "$(outline "$settings")" = "$before"
    done
}
write_settings ''
rm "$settings"
mkdir "$settings"
unreadable "a folder as settings.ini" "Is a directory"
write_settings "$off_with_port"
truncate -s 17M "$settings"
unreadable "settings.ini past 16 MiB" "File too large"
# Root reads any file: the check without permission runs as nobody then.
write_settings "$off_with_port"
chmod 000 "$settings"
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chmod -R a+rwX "$XDG_CONFIG_HOME"
    chmod 000 "$settings"
    before=$(outline "$settings")
    set +e
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$served" --mode local --print-link \
        >"$work/out" 2>"$work/err"
    status=$?
    set -e
    check "settings.ini without read permission: status 1" test "$status" -eq 1
    check "settings.ini without read permission: says so" \
        grep -qF "cannot read $settings (Permission denied); it is left as it is" "$work/err"
    check "settings.ini without read permission: left as it was" \
        test "$(outline "$settings")" = "$before"
else
    unreadable "settings.ini without read permission" "Permission denied"
fi

# --- The link: made once, saved, and the same on every later ask.
write_settings '[communication]\nmode=SERIAL\n[webremote]\nmode=local\n[mine]\nkept=yes\n'
chmod 640 "$settings"
run_cli --print-link
check "--print-link: status 0" test "$status" -eq 0
link=$(cat "$work/out")
check "--print-link: the whole link" grep -qxE 'http://127\.0\.0\.1:8765/r/[0-9a-f]{32}/' <<<"$link"
check "--print-link: nothing on stderr" test ! -s "$work/err"
token=$(sed -n 's/^token=//p' "$settings")
check "the secret is saved in settings.ini" test "$link" = "http://127.0.0.1:8765/r/$token/"
check "beside what else the file holds" grep -qx "kept=yes" "$settings"
check "which keeps its permissions" test "$(stat -c %a "$settings")" = 640
before=$(outline "$settings")
run_cli --print-link --port 9000
check "--port changes the link's port" test "$(cat "$work/out")" = "http://127.0.0.1:9000/r/$token/"
run_cli --print-link
check "a second ask gives the same link" test "$(cat "$work/out")" = "$link"
check "and writes nothing" test "$(outline "$settings")" = "$before"
run_cli --print-link --mode network
check "--mode network names an address of the machine" \
    grep -qxE "http://[^/]+:8765/r/$token/" "$work/out"
check "not the loopback one" test -z "$(grep -F 127.0.0.1 "$work/out")"

# No settings.ini at all: --mode makes the link, in a new file for its user alone.
rm -rf "$XDG_CONFIG_HOME"
run_cli --mode local --print-link
check "--print-link without settings.ini: status 0" test "$status" -eq 0
check "makes settings.ini, readable by its user alone" test "$(stat -c %a "$settings")" = 600
check "holding the secret printed" \
    test "$(cat "$work/out")" = "http://127.0.0.1:8765/r/$(sed -n 's/^token=//p' "$settings")/"
check "and not the mode of the command line" grep -qx "mode=off" "$settings"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
