#!/usr/bin/env bash
# Sets everything up and runs the whole test suite three times: a plain build,
# AddressSanitizer + UBSan, and ThreadSanitizer; then checks the install and
# the Debian package of the plain build, and runs every fuzz target for
# 20 seconds. Each stage says how long it took, so that the whole run's
# budget can be watched.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_start=$SECONDS
run_start=$SECONDS
stage_done() {
    local now=$SECONDS
    printf '=== %s took %dm%02ds (%dm%02ds in all)\n' "$1" $(((now - stage_start) / 60)) \
        $(((now - stage_start) % 60)) $(((now - run_start) / 60)) $(((now - run_start) % 60))
    stage_start=$now
}

scripts/setup.sh
stage_done "setup"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"

status=0
for flavour in plain address thread; do
    echo "=== $flavour build"
    dir=$(scripts/build.sh "$flavour" | tail -n 1)
    stage_done "$flavour build"
    echo "=== $flavour tests"
    if ! ctest --test-dir "$dir" --output-on-failure -j2; then
        status=1
    fi
    stage_done "$flavour tests"
done
echo "=== install and package"
if ! scripts/package-check.sh build; then
    status=1
fi
stage_done "install and package"
echo "=== fuzz targets"
if ! scripts/fuzz.sh 20; then
    status=1
fi
stage_done "fuzz targets"
exit $status
