#!/usr/bin/env bash
# tessivane-cli's answers that need no unit: --version, --help, and a command
# line it does not take, which ends with status 2 and exactly one line on
# stderr naming the mistake, however hostile the arguments.
# usage: cli_command_line.sh CLI_BINARY VERSION
set -euo pipefail
cli="$1"
version="$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No settings.ini: a case that wrongly went on to the link fails at once.
export XDG_CONFIG_HOME="$work/config"
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

# refused DESCRIPTION FRAGMENT ARG...: status 2, nothing on stdout, and one
# line on stderr that holds FRAGMENT.
refused() {
    local what="$1" fragment="$2"
    shift 2
    run_cli "$@"
    check "$what: status 2" test "$status" -eq 2
    check "$what: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
    check "$what: names the mistake" grep -qF -- "tessivane-cli: $fragment" "$work/err"
    check "$what: nothing on stdout" test ! -s "$work/out"
}

refused "no command" "no command given" --port pts/99999
refused "unknown option" 'unknown option: "--bogus"' --bogus press One
refused "unknown option of a command" 'unknown option: "--big"' screen --big
refused "unknown command" 'unknown command: "reboot"' reboot
refused "unknown key" 'unknown key: "Enterr"' press Enterr
refused "missing serial value" "--port needs a value" press One --port
refused "missing file" "--png needs a value" screen --png
refused "missing key" "press needs at least one key" press
refused "grouped number" '--baud needs a whole number from 50 to 4000000' --baud 9,600 press One
refused "number past 32 bits" "--baud needs a whole number" --baud 4294976896 press One
refused "number of any length" "--baud needs a whole number" \
    --baud "$(head -c 100000 /dev/zero | tr '\0' 9)" press One
refused "scale with a point" "--scale needs 1, 2, 3 or 4" screen --png "$work/s.png" --scale 2.0
refused "program number with an exponent" "program needs a number of 1 to 8 digits" program 1e3
refused "two text pictures" "screen takes --ascii or --text, not both" screen --ascii --text
refused "a line break in an argument" 'unknown key: "One?Two"' press $'One\nTwo'
refused "terminal controls in an argument" 'unknown key: "?[2J?]0;x?"' press $'\e[2J\e]0;x\a'
refused "an unwritable traffic log" "cannot open the traffic log $work/missing/t.log" \
    --port pts/99999 --log-traffic "$work/missing/t.log" press One
check "a refused line writes no file" test ! -e "$work/s.png"

# --version and --help answer whatever follows them, on stdout with status 0.
for line in "--version" "--version press Enterr" "--port pts/99999 press One --version"; do
    # shellcheck disable=SC2086
    run_cli $line
    check "$line: status 0" test "$status" -eq 0
    check "$line: name and version" test "$(cat "$work/out")" = "tessivane-cli $version"
    check "$line: nothing on stderr" test ! -s "$work/err"
done
run_cli --help --bogus
check "--help: status 0" test "$status" -eq 0
check "--help: the usage on stdout" grep -q "^usage: tessivane-cli " "$work/out"
check "--help: names screen --text" grep -qF "screen --text" "$work/out"
check "--help: names --version" grep -qF -- "--version" "$work/out"
check "--help: nothing on stderr" test ! -s "$work/err"
check "no settings folder was made" test ! -e "$XDG_CONFIG_HOME"

[ "$failures" -eq 0 ]
