#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan + UBSan) and runs
# each for SECONDS (default 30) on a temporary copy of its seed corpus, so
# that the repository's corpus never grows by a run:
#   scripts/fuzz.sh [SECONDS [TARGET...]]     (TARGET: serial_receive, ...)
# Fails when any target finds something (crash, leak, timeout, out of
# memory, broken check) and says where its reproducer is.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true
all_targets=(serial_receive sysex_receive screen_dump settings_ini hotkeys_ini gui_scale_ini
             http_response web_request)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

scripts/setup.sh
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSIVANE_FUZZ=ON -DTESSIVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The readers of settings.ini and the other files write and sync a real file
# on every input; memory-backed folders keep that from ruling the run.
fuzz_tmp="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && fuzz_tmp=/dev/shm

# Each target runs on one core for its whole time: they run side by side, as
# many at once as there are cores (two at the least), so the wall time is a
# fraction of the fuzzing time while every target still gets all of its own.
fuzz_one() {  # fuzz_one TARGET: runs it; its outcome is in $results/TARGET
    local target="$1" work seeds log files status runs inputs reproducers
    work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-fuzz-$target-XXXXXX")
    mkdir "$work/corpus"
    # The regression inputs start every run too: a fix that comes undone
    # shows at once.
    find tests/fuzz/corpus/"$target" tests/fuzz/regressions/"$target" -maxdepth 1 -type f \
        ! -name 'README.md' -exec cp {} "$work/corpus/" \; 2>/dev/null || true
    seeds=$(find "$work/corpus" -type f | wc -l)
    log="$work/fuzz.log"
    files=$(mktemp -d "$fuzz_tmp/tessivane-fuzz-files-XXXXXX")
    status=0
    TMPDIR="$files" build-fuzz/tests/fuzz/"$target"_fuzz "$work/corpus" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$work/" >"$log" 2>&1 || status=$?
    rm -rf "$files"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    inputs=$(find "$work/corpus" -type f | wc -l)
    reproducers=$(find "$work" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) )
    if [ "$status" -ne 0 ] || [ -n "$reproducers" ]; then
        {
            tail -n 60 "$log"
            echo "fuzz $target: FINDING after $runs runs (exit $status)"
            echo "  reproducer: ${reproducers:-none written, see $log}"
            echo "  replay it:  build-fuzz/tests/fuzz/${target}_fuzz REPRODUCER"
        } >"$results/$target.failed"
        return
    fi
    echo "fuzz $target: $runs runs in ${seconds} s, corpus $seeds -> $inputs inputs" \
        >"$results/$target.passed"
    rm -rf "$work"
}

results=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-fuzz-results-XXXXXX")
at_once=$(nproc)
[ "$at_once" -lt 2 ] && at_once=2
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$at_once" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$target" &
    running=$((running + 1))
done
wait
failed=0
for target in "${targets[@]}"; do
    if [ -f "$results/$target.failed" ]; then
        cat "$results/$target.failed"
        failed=1
    else
        cat "$results/$target.passed"
    fi
done
rm -rf "$results"
exit "$failed"
