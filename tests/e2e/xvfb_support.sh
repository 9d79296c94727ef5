# Helpers for the whole-program tests under Xvfb, sourced by their scripts:
# a display of their own, the simulated unit with its key log, the remote's
# window and clicks at panel coordinates. The sourcing script sets $sim and
# $remote; cleanup runs on exit.
work=$(mktemp -d)
xvfb_pid=""
sim_pid=""
remote_pid=""
stop() {  # stop PID: ends a process this script started, if still there
    [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
    return 0
}
cleanup() {
    stop "$remote_pid"
    stop "$sim_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# Polls COMMAND... every 0.05 s until it succeeds or SECONDS pass.
wait_until() {  # wait_until SECONDS COMMAND...
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    "$@"
}

# A display of our own ($xvfb_screen, when set, is its size): Xvfb picks a
# free number and writes it to us, so tests running side by side never share
# a display.
start_display() {
    local attempt
    for attempt in 1 2 3; do
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768x24}" -nolisten tcp 3>"$work/display" \
            >"$work/xvfb.out" 2>&1 &
        xvfb_pid=$!
        if wait_until 10 test -s "$work/display"; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            if wait_until 10 xdotool getdisplaygeometry >/dev/null 2>&1; then return 0; fi
        fi
        stop "$xvfb_pid"
        xvfb_pid=""
    done
    echo "no X display could be started"
    exit 1
}

# The unit's standard input is $sim_stdin when set (presses on its own
# panel), or nothing.
start_sim() {  # start_sim OPTIONS...: sets $port
    rm -f "$work/sim.log" "$work/unit.png"
    "$sim" --log "$work/sim.log" --screen-png "$work/unit.png" "$@" <"${sim_stdin:-/dev/null}" \
        >"$work/sim.out" 2>&1 &
    sim_pid=$!
    wait_until 10 test -s "$work/sim.out"
    port=$(head -n 1 "$work/sim.out")
    touch "$work/sim.log"
}

# start_remote [SETTINGS_LINES]: writes settings.ini for the sim's pty (plus
# any extra lines, e.g. a [screenupdate] section, and the screen request
# delay $screen_request_delay if set), starts the remote and finds
# its window. Xvfb now and then refuses a new client; such a start is retried.
start_remote() {
    local folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"
    mkdir -p "$folder"
    printf '[communication]\nmode=SERIAL\nscreenrequestdelay=%s\n[serial]\nport=%s\n%s' \
        "${screen_request_delay:-100}" "$port" "${1:-}" \
        >"$folder/settings.ini"
    local attempt
    for attempt in 1 2 3; do
        "$remote" >"$work/remote.out" 2>&1 &
        remote_pid=$!
        window=""
        if wait_until 20 find_window; then return 0; fi
        if kill -0 "$remote_pid" 2>/dev/null ||
            ! grep -q "could not connect to display" "$work/remote.out"; then
            return 1
        fi
        echo "note: Xvfb refused the remote's connection (attempt $attempt); starting again"
        wait "$remote_pid" 2>/dev/null
        remote_pid=""
    done
    return 1
}
# Without a window manager nothing is focused by itself.
focus() { xdotool windowfocus --sync "$1"; }
# open_eventide_item KEY NAME: Alt+E and KEY in the main window open an item
# of the Eventide menu; sets $dialog to the window named NAME (a pattern). A
# KEY that arrives before the menu is up does nothing: the menu is closed and
# the keys typed again.
dialog=""
open_eventide_item() {
    local key="$1" name="$2" attempt
    find_named() {
        dialog=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
        [ -n "$dialog" ]
    }
    for attempt in 1 2 3; do
        focus "$window"
        xdotool key alt+e sleep 0.3 key "$key"
        wait_until 5 find_named && return 0
        xdotool key Escape Escape
    done
    return 1
}
find_window() {
    window=$(xdotool search --onlyvisible --name "Brindlewick's Tessivane Remote" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
# The panel is the bottom 397 x (440 or 334) of the client area, under the menu bar.
window_geometry() {  # sets win_x win_y win_w win_h
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$window")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
}
panel_origin() {  # panel_origin PANEL_HEIGHT: sets panel_x panel_y
    window_geometry
    panel_x=$win_x
    panel_y=$((win_y + win_h - $1))
}
move_to() {  # move_to X Y in panel pixels
    xdotool mousemove $((panel_x + $1)) $((panel_y + $2))
}
click_at() {  # click_at X Y
    move_to "$1" "$2"
    xdotool click 1
}
# The mirrored LCD against the unit's own screen, both stretched to 392 x 98
# and cut to black and white; bilinear edges may differ by a few pixels.
lcd_matches() {
    import -window root "$work/shot.png" 2>/dev/null || return 1
    convert "$work/shot.png" -crop "392x98+$((panel_x + 3))+$((panel_y + 337))" +repage \
        -colorspace Gray -threshold 50% "$work/lcd.png" || return 1
    convert "$work/unit.png" -filter Triangle -resize '392x98!' -colorspace Gray -threshold 50% \
        "$work/expected.png" || return 1
    differing=$(compare -metric AE "$work/lcd.png" "$work/expected.png" null: 2>&1)
    differing=${differing%%.*}
    [ "$differing" -le $((392 * 98 * 3 / 100)) ]
}
# A message box is a second visible top-level window.
has_box() { [ "$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)" -gt 1 ]; }
key_lines() { grep -c '^key ' "$work/sim.log"; }
request_lines() { grep -c '^screen request$' "$work/sim.log"; }
# True when line N of the keys the unit logged is "key NAME".
key_line_is() { [ "$(grep '^key ' "$work/sim.log" | sed -n "${1}p")" = "key $2" ]; }

# The panel's key areas at scale 1, one per line: name left top right bottom,
# in the order the panel creates them.
key_areas() {
    cat <<'KEYS'
Up 99 186 156 217
Down 98 221 155 252
Left 34 221 91 252
Right 162 221 219 252
Processor 99 10 156 41
Program 99 53 156 84
Parameter 99 95 156 126
Select 99 140 156 171
Levels 304 219 361 250
Setup 244 219 301 250
Bypass 290 276 347 307
SoftKey1 34 274 91 305
SoftKey2 98 274 155 305
SoftKey3 162 274 219 305
SoftKey4 227 274 284 305
One 186 32 214 56
Two 233 32 261 56
Three 281 32 309 56
Four 186 75 214 99
Five 233 75 261 99
Six 281 75 309 99
Seven 186 119 214 143
Eight 233 119 261 143
Nine 281 119 309 143
Zero 233 163 261 187
Dot 186 163 214 187
Minus 281 163 309 187
Increase 327 32 355 56
Decrease 327 75 355 99
Cancel 327 119 355 143
Enter 327 163 355 187
KEYS
}
