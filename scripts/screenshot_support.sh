# Shared by the screenshot scripts: a display of their own, tessivane-remote
# --demo on it, its windows and clicks on its panel, and a picture of a
# window. The sourcing script sets $remote, and may set $screen (Xvfb's
# WIDTHxHEIGHTxDEPTH); cleanup runs on exit.
work=$(mktemp -d)
xvfb_pid=""
remote_pid=""
cleanup() {
    [ -n "$remote_pid" ] && kill "$remote_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free number and writes it to us.
Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

find_window() {  # find_window NAME: the first visible window of that name, waiting for it
    local found=""
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" | head -n 1) && [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# start_demo: the remote on its simulated unit, its stderr in $work/remote.out
# (with traces); sets $main, $panel_x and $panel_y. The remote may start before
# the display answers; it is started again then.
start_demo() {
    for _ in 1 2 3; do
        XDG_CONFIG_HOME="$work" TESSIVANE_TRACE=1 "$remote" --demo >"$work/remote.out" 2>&1 &
        remote_pid=$!
        sleep 1
        kill -0 "$remote_pid" 2>/dev/null && break
        grep -q "could not connect to display" "$work/remote.out" || break
    done
    main=$(find_window "Brindlewick's Tessivane Remote")
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$main")"
    panel_x=$X
    # The panel fills the window below its menu bar; its height is the panel
    # layout's own.
    local panel_height
    panel_height=$(sed -n 's/^inline constexpr int kGuiHeight = \([0-9]*\);$/\1/p' \
        "$(dirname "${BASH_SOURCE[0]}")/../gui/panel_layout.h")
    panel_y=$((Y + HEIGHT - panel_height))
}

stop_demo() {  # the remote of start_demo, ended and waited for
    kill "$remote_pid" 2>/dev/null || true
    wait "$remote_pid" 2>/dev/null || true
    remote_pid=""
}

click() {  # click X Y [SECONDS]: in panel pixels, then give the screen time to follow
    xdotool mousemove $((panel_x + $1)) $((panel_y + $2)) click 1
    sleep "${3:-0.3}"
}

shoot_window() {  # shoot_window WINDOW FILE: the window as it is on the display
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    echo "$2"
}
