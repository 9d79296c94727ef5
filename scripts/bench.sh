#!/usr/bin/env bash
# Measures the program on this machine and prints one markdown table: each
# figure as min / median / max beside the limit it is held against. Builds
# what it runs in build/ (the plain configuration with the benchmarks) and
# runs the window programs on an Xvfb display of its own. Progress goes to
# stderr, the table to stdout: scripts/bench.sh > figures.md
# STARTS=N sets the start-up runs of each program (at least 10; the starts
# watched from outside the process take 12 unless STARTS says otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
began=$(date +%s)
starts=${STARTS:-10}
[ "$starts" -ge 10 ] 2>/dev/null || { echo "bench: STARTS must be 10 or more" >&2; exit 2; }
note() { echo "bench: $*" >&2; }

scripts/setup.sh >&2
note "building"
targets=(tessivane-remote decode_bench panel_bench link_latency_bench idle_window_bench
    bare_window_first_frame refresh_bench first_frame_on_screen dump_to_pixels click_to_unit
    idle_demo_wakeups plain_click_client bare_window_shown tessivane-served tessivane-unit-sim)
cmake -S . -B build -DTESSIVANE_SANITIZER= -DTESSIVANE_BUILD_BENCH=ON >/dev/null
if ! cmake --build build -j"$(nproc)" --target "${targets[@]}" >build/bench-build.log 2>&1; then
    tail -n 40 build/bench-build.log >&2
    exit 1
fi

# Xvfb and the retrying start of a display come from the whole-program tests.
# shellcheck source=../tests/e2e/xvfb_support.sh
source tests/e2e/xvfb_support.sh

# Numbers on stdin, one a line -> "min / median / max" with DECIMALS places.
summary() {  # summary DECIMALS
    sort -g | awk -v d="$1" '{ v[NR] = $1 }
        END {
            if (NR == 0) { print "no figures"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.*f / %.*f / %.*f", d, v[1], d, m, d, v[NR]
        }'
}
median() {  # numbers on stdin -> their median
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
rows=()
row() { rows+=("| $1 | $2 | $3 |"); }  # row WHAT MEASURED LIMIT

# A window program's run: its stdout in FILE. Xvfb now and then refuses a new
# client; such a start is retried, anything else is a failure.
run_window_program() {  # run_window_program FILE PROGRAM ARGS...
    local out="$1" attempt
    shift
    for attempt in 1 2 3; do
        if timeout 120 "$@" >"$out" 2>"$out.err"; then return 0; fi
        grep -q "could not connect to display" "$out.err" || break
        note "Xvfb refused a connection (attempt $attempt); starting again"
    done
    note "$* failed:"
    tail -n 20 "$out.err" >&2
    exit 1
}

# Google Benchmark repetitions -> the real times of one case, in microseconds.
gbench_times() {  # gbench_times BINARY CASE
    "build/bench/$1" --benchmark_filter="^$2\$" --benchmark_repetitions=10 \
        --benchmark_min_time=0.1 --benchmark_format=csv 2>/dev/null |
        awk -F, -v name="\"$2\"" '$1 == name && $5 == "us" { print $3 }'
}

note "decoding and drawing (Google Benchmark)"
frame="one frame, 8.3 ms"
row "a dump decoded, made an image, installed and scaled" \
    "$(gbench_times decode_bench DecodeScreenDump/1 | summary 1) µs" "$frame"
row "a full repaint of the panel at scale 1.0" "$(gbench_times panel_bench FullRepaint/10 | summary 1) µs" "$frame"
row "a full repaint of the panel at scale 2.0" "$(gbench_times panel_bench FullRepaint/20 | summary 1) µs" "$frame"

note "link latencies on a pseudo-terminal"
build/bench/link_latency_bench >"$work/link.out"
# "WHAT   min A  median B  max C ms   (LIMIT...)" -> "A / B / C"
link_figure() {  # link_figure WHAT-PREFIX
    awk -v what="$1" 'index($0, what) == 1 {
        sub(/.*min +/, ""); split($0, f, / +/)
        printf "%.2f / %.2f / %.2f", f[1], f[3], f[5] }' "$work/link.out"
}
burst_complete() {  # burst_complete on|off -> "N of M complete, in order"
    grep "refresh $1)" "$work/link.out" | sed -n 's/.*; \([0-9]* of [0-9]* complete\), in order.*/\1/p'
}
wire=$(awk 'BEGIN { printf "%.2f", 14 * 11 * 1000 / 115200 }')
row "a press to its key message's last byte at the unit" \
    "$(link_figure "press to the key's last byte") ms" "the 14 bytes' wire time at 115200 8N2, $wire ms"
row "a dump's last byte to the image installed" "$(link_figure "a dump's last byte") ms" "$frame"
for refresh in off on; do
    row "50 presses in a burst to the last key, refresh $refresh" \
        "$(link_figure "50 presses to the last key (refresh $refresh)") ms; $(burst_complete $refresh) in order" \
        "50 poll passes, 1650 ms; all 50 in order"
done

note "start-up to the first frame under Xvfb, $starts runs each, alternating"
unset QT_QPA_PLATFORM  # the X display's own platform, as a user's desktop has
start_display
for run in $(seq "$starts"); do
    for program in remote bare; do
        if [ $program = remote ]; then
            run_window_program "$work/start.out" \
                env TESSIVANE_REPORT_FIRST_FRAME=1 build/app/tessivane-remote --demo
        else
            run_window_program "$work/start.out" build/bench/bare_window_first_frame
        fi
        sed -n 's/^first frame: \([0-9.]*\) ms after process start, resident \([0-9]*\) KiB$/\1 \2/p' \
            "$work/start.out" >>"$work/start.$program"
    done
done
for program in remote bare; do
    [ "$(wc -l <"$work/start.$program")" -eq "$starts" ] || { note "a $program start printed no report"; exit 1; }
done
ratio=$(awk 'BEGIN { printf "%.2f", '"$(cut -d' ' -f1 "$work/start.remote" | median)"' / '"$(cut -d' ' -f1 "$work/start.bare" | median)"' }')
row "start-up to the first painted frame, tessivane-remote --demo" \
    "$(cut -d' ' -f1 "$work/start.remote" | summary 1) ms; $ratio × the bare window's median" \
    "against the bare window, same run"
row "start-up to the first painted frame, a bare Qt window of the panel's size" \
    "$(cut -d' ' -f1 "$work/start.bare" | summary 1) ms" ""

note "refreshes of the real program with the unit answering instantly"
for run in 1 2 3; do
    run_window_program "$work/refresh.out" build/bench/refresh_bench
    sed -n 's/^refresh: \([0-9.]*\) ms$/\1/p' "$work/refresh.out" >>"$work/refresh.ms"
    sed -n 's/^refreshes a second: \([0-9.]*\)$/\1/p' "$work/refresh.out" >>"$work/refresh.rate"
    start_kib=$(sed -n 's/^resident after start-up: \([0-9]*\) KiB$/\1/p' "$work/refresh.out")
    end_kib=$(sed -n 's/^resident after 1000 refreshes: \([0-9]*\) KiB$/\1/p' "$work/refresh.out")
    echo "$start_kib" >>"$work/refresh.start"
    echo "$end_kib" >>"$work/refresh.end"
    echo $((end_kib - start_kib)) >>"$work/refresh.growth"
done
stop "$xvfb_pid"
xvfb_pid=""
mib() { awk '{ printf "%.2f\n", $1 / 1024 }'; }
row "resident memory after start-up, tessivane-remote --demo" \
    "$(cut -d' ' -f2 "$work/start.remote" | mib | summary 1) MiB" ""
row "resident memory after start-up, the bare window" \
    "$(cut -d' ' -f2 "$work/start.bare" | mib | summary 1) MiB" ""
row "resident memory after 1,000 refreshes (its own start-up: $(mib <"$work/refresh.start" | summary 1) MiB)" \
    "$(mib <"$work/refresh.end" | summary 1) MiB; growth $(mib <"$work/refresh.growth" | summary 2) MiB" \
    "within 2 MiB of the start-up figure"
row "a screen request to its dump's pixels on the window, unit answering instantly" \
    "$(summary 2 <"$work/refresh.ms") ms" "one frame, 8.3 ms"
rates=$(summary 0 <"$work/refresh.rate")
per_refresh=$(awk '{ printf "%.2f\n", 1000 / $1 }' "$work/refresh.rate" | summary 2)
row "refreshes a second, unit answering instantly (3 runs of 1,000)" \
    "$rates a second; $per_refresh ms each" "120 a second, 8.3 ms each"

note "the idle window, 3 runs of 11 s each for both windows"
idle_figure() {  # idle_figure LINE-PREFIX -> "CPU WAKEUPS"
    sed -n "s/^$1 *\([0-9.]*\) % of one core, *\([0-9.]*\) wake-ups.*/\1 \2/p" "$work/idle.out"
}
for run in 1 2 3; do
    build/bench/idle_window_bench >"$work/idle.out"
    idle_figure "remote's window, idle serial link:" >>"$work/idle.remote"
    idle_figure "bare Qt window:" >>"$work/idle.bare"
done
for window in remote bare; do
    cpu=$(cut -d' ' -f1 "$work/idle.$window" | summary 3)
    wakeups=$(cut -d' ' -f2 "$work/idle.$window" | summary 1)
    if [ $window = remote ]; then
        row "the idle window: CPU, wake-ups" "$cpu % of a core; $wakeups a second" \
            "0.1 % of a core, 10 a second"
    else
        row "a bare Qt window of the same size, same run" "$cpu % of a core; $wakeups a second" ""
    fi
done

# What the user sees, taken by tools outside the process from the X server
# itself: its pixels read back with XShm, clicks made with XTest.
note "seen on the X server from outside the process: starts, a dump's pixels, clicks, the idle demo"
xvfb_screen=1600x1200x24  # room for the window at scale 2
start_display
outside() {  # outside TOOL ARGS...: the tool's figures in $work/TOOL.out
    local tool="$1"
    shift
    if ! timeout 900 "build/bench/$tool" "$@" >"$work/$tool.out" 2>"$work/$tool.err"; then
        note "$tool failed:"
        tail -n 5 "$work/$tool.err" >&2
        exit 1
    fi
}
remote=build/app/tessivane-remote
outside first_frame_on_screen "$remote" build/bench/bare_window_shown "${STARTS:-12}"
outside dump_to_pixels "$remote" 30
outside click_to_unit "$remote" build/bench/plain_click_client 30
outside idle_demo_wakeups "$remote"
stop "$xvfb_pid"
xvfb_pid=""

# "KIND: MS ms to the first frame, resident KIB KiB, window WxH" -> "MS KIB W H"
for kind in serial demo bare serial-scale-2; do
    sed -n "s/^$kind: \([0-9.]*\) ms to the first frame, resident \([0-9]*\) KiB, window \([0-9]*\)x\([0-9]*\)\$/\1 \2 \3 \4/p" \
        "$work/first_frame_on_screen.out" >"$work/outside.$kind"
done
column_of() { cut -d' ' -f"$2" "$work/outside.$1"; }  # column_of KIND FIELD
# Three places: a limit of 1.2 or 1.15 must not be met by rounding.
ratio_to_bare() {  # ratio_to_bare KIND FIELD
    awk -v a="$(column_of "$1" "$2" | median)" -v b="$(column_of bare "$2" | median)" \
        'BEGIN { printf "%.3f", a / b }'
}
outside_label() {
    case $1 in
        serial) echo "tessivane-remote with serial settings" ;;
        demo) echo "tessivane-remote --demo" ;;
        bare) echo "the bare Qt window of the panel's size" ;;
    esac
}
# One row for each program of a figure, the remote's beside the bare window's.
outside_rows() {  # outside_rows FIELD WHAT UNIT LIMIT [CONVERT]
    local field="$1" what="$2" unit="$3" limit="$4" convert="${5:-cat}" kind versus held
    for kind in serial demo bare; do
        versus="" held=""
        if [ $kind != bare ]; then
            versus="; $(ratio_to_bare $kind "$field") × the bare window's median"
            held="$limit"
        fi
        row "$what, $(outside_label $kind)" \
            "$(column_of $kind "$field" | $convert | summary 1) $unit$versus" "$held"
    done
}
outside_rows 1 "start to the first frame's pixels on the X server" ms "at most 1.2 × the bare window"
outside_rows 2 "resident memory 300 ms after the first frame's pixels" MiB \
    "at most 1.15 × the bare window" mib
# The back buffer of the window at scale 2, as the X server showed it.
read -r _ _ wide high <"$work/outside.serial-scale-2"
scale1=$(column_of serial 2 | median | mib)
buffer=$(awk -v w="$wide" -v h="$high" 'BEGIN { printf "%.2f", w * h * 4 / 1048576 }')
row "resident memory 300 ms after the first frame's pixels, serial settings at scale 2" \
    "$(column_of serial-scale-2 2 | mib | summary 1) MiB" \
    "at most the scale-1 figure plus the back buffer (${wide}x${high}x4): $scale1 + $buffer = $(awk "BEGIN { printf \"%.2f\", $scale1 + $buffer }") MiB"

dumps=$(sed -n 's/^dump to pixels: \([0-9.]*\) ms$/\1/p' "$work/dump_to_pixels.out")
row "a dump's last byte to the LCD's pixels changing on the X server ($(wc -l <<<"$dumps") trials)" \
    "$(summary 2 <<<"$dumps") ms" "at most one frame, 8.3 ms, in every trial"

clicks_of() { sed -n "s/^click $1: \([0-9.]*\) ms\$/\1/p" "$work/click_to_unit.out"; }
click_ratio=$(awk -v a="$(clicks_of remote | median)" -v b="$(clicks_of plain | median)" \
    'BEGIN { printf "%.3f", a / b }')
row "a real click (XTest) to the key's last byte at the unit, tessivane-remote ($(clicks_of remote | wc -l) clicks)" \
    "$(clicks_of remote | summary 2) ms; $click_ratio × the plain client's median" "at most 1.5 × the plain Xlib client"
row "the same click on a plain Xlib client writing the same bytes, same run" "$(clicks_of plain | summary 2) ms" ""

# The web remote's page in headless Chromium, timed as the two figures
# above time the window.
note "the web remote's page: a dump to its canvas, a tap to the unit"
if ! timeout 600 /usr/bin/python3 bench/web_page_latency.py build/served/tessivane-served \
    build/sim/tessivane-unit-sim 30 >"$work/web.out" 2>"$work/web.err"; then
    note "web_page_latency failed:"
    tail -n 5 "$work/web.err" >&2
    exit 1
fi
web_of() { sed -n "s/^$1: \([0-9.-]*\) ms\$/\1/p" "$work/web.out"; }
clock_error=$(sed -n 's/^clock error, [a-z]*: at most \([0-9.]*\) ms$/\1/p' "$work/web.out" | sort -g | tail -n 1)
row "a dump's last byte to the web page's canvas changing, headless Chromium on the loopback ($(web_of "dump to canvas" | wc -l) trials; clocks matched to ${clock_error} ms)" \
    "$(web_of "dump to canvas" | summary 2) ms" "at most one frame, 8.3 ms, in the median"
page_more=$(awk -v a="$(web_of "press to unit" | median)" -v b="$(clicks_of remote | median)" \
    'BEGIN { printf "%+.2f", a - b }')
row "a tap on the web page (its pointerdown) to the key's last byte at the unit ($(web_of "press to unit" | wc -l) taps)" \
    "$(web_of "press to unit" | summary 2) ms; $page_more ms against the window's click median" \
    "within 5 ms of the window's click"

wakeups=$(sed -n 's/^idle demo: \([0-9.]*\) wake-ups a second.*/\1/p' "$work/idle_demo_wakeups.out")
row "the idle tessivane-remote --demo seen from outside: wake-ups of all its threads over 10 s" \
    "$wakeups a second" "under 1 a second"

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Machine: $(nproc) cores, ${cpu_model:-unknown CPU}; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "| What | min / median / max | Limit |"
echo "|---|---|---|"
printf '%s\n' "${rows[@]}"
note "took $(($(date +%s) - began)) s"
