# The checks of the shell tests, sourced by their scripts: each check prints
# "ok: ..." or "FAILED: ..." and is counted, and the script ends with
# [ "$failures" -eq 0 ]. The sourcing script sets $work (and $cli for run_cli).
passed=0
failures=0
check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
        return 1
    fi
}
# Runs the CLI, keeping its status in $status, its output in $work/out and
# $work/err, whatever set -e says.
run_cli() {
    set +e
    "$cli" "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}
