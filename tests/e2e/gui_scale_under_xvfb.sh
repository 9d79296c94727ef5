#!/usr/bin/env bash
# The GUI scale of tessivane-remote on a virtual X display: dragging and
# double clicking the corner handle with real mouse events, GuiScale.ini read
# at start and written while dragging, the LCD display hidden at a scale, key
# clicks at scale 2 reaching the simulated unit, the sharper picture above
# scale 1, and Qt's own scale factor.
# usage: gui_scale_under_xvfb.sh SIM_BINARY REMOTE_BINARY [CROP_FOLDER]
# With CROP_FOLDER the lettering crops of the sharpness check are kept there.
set -uo pipefail
sim="$1"
remote="$2"
crops="${3:-}"

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

export XDG_CONFIG_HOME="$work/config"
folder="$XDG_CONFIG_HOME/Brindlewick/Brindlewick's Tessivane Remote"
scale_file="$folder/GuiScale.ini"
# The window opens centred and grows to the right and down: room for 2x.
xvfb_screen=2400x2000x24
start_display
start_sim

restart_remote() {  # restart_remote [GUISCALE_TEXT]: a fresh remote on that GuiScale.ini
    stop "$remote_pid"
    remote_pid=""
    mkdir -p "$folder"
    if [ -n "${1:-}" ]; then printf '[gui]\nguiscale=%s\n' "$1" >"$scale_file"; fi
    start_remote
}
# The panel's size: the client area less the menu bar.
panel_is() {  # panel_is WIDTH HEIGHT
    window_geometry
    [ "$win_w" -eq "$1" ] && [ "$((win_h - menu_height))" -eq "$2" ]
}
stored_scale_is() { [ "$(cat "$scale_file" 2>/dev/null)" = "$(printf '[gui]\nguiscale=%s' "$1")" ]; }
# Pixels of the panel as the screen shows them.
grab() {  # grab X Y W H FILE, in panel pixels
    import -window root -crop "$3x$4+$((panel_x + $1))+$((panel_y + $2))" +repage "$5"
}
# The mean strength of the edges: how much fine detail a picture holds.
edge_energy() {
    convert "$1" -colorspace Gray -morphology Convolve Laplacian:0 -format '%[fx:mean*1000]' info:
}

restart_remote
check "the remote's window opens" test -n "$window"
window_geometry
menu_height=$((win_h - 440))
check "without GuiScale.ini the panel is 397 x 440" panel_is 397 440
check "and the file is created holding 1" stored_scale_is 1

# The lettering of the keypad's top row at scale 1, for the sharpness check.
panel_origin 440
grab 180 20 140 48 "$work/lettering-1x.png"

panel_origin 440
move_to 390 433
xdotool mousedown 1
move_to 600 700
move_to 794 880
check "dragging the handle to (794, 880) makes the panel 794 x 880 at once" \
    wait_until 5 panel_is 794 880
check "and GuiScale.ini holds 2 while the button is still down" stored_scale_is 2
move_to 900 1000
sleep 0.2
check "dragging further changes nothing" panel_is 794 880
xdotool mouseup 1
sleep 0.3

panel_origin 880
while read -r name left top right bottom; do
    expected=$(($(key_lines) + 1))
    click_at $((left + right)) $((top + bottom))
    check "at scale 2 a click at the centre of $name sends $name" \
        wait_until 5 key_line_is "$expected" "$name"
done < <(key_areas)

# The same lettering at scale 2, against the scale-1 crop enlarged twice.
sleep 0.3
grab 360 40 280 96 "$work/lettering-2x.png"
convert "$work/lettering-1x.png" -resize 200% "$work/lettering-1x-enlarged.png"
sharp=$(edge_energy "$work/lettering-2x.png")
soft=$(edge_energy "$work/lettering-1x-enlarged.png")
echo "edge energy: scale 2 $sharp, scale 1 enlarged $soft"
check "at scale 2 the lettering is sharper than scale 1 enlarged" \
    awk -v a="$sharp" -v b="$soft" 'BEGIN { exit !(a > 1.3 * b) }'
if [ -n "$crops" ]; then
    cp "$work/lettering-2x.png" "$crops/scale-2x-lettering.png"
    cp "$work/lettering-1x-enlarged.png" "$crops/scale-1x-enlarged.png"
fi

move_to 780 870
xdotool click --repeat 2 --delay 80 1
check "a double click on the handle returns to 397 x 440" wait_until 5 panel_is 397 440
check "and stores 1" stored_scale_is 1

restart_remote 5
check "GuiScale.ini holding 5 opens at 2" wait_until 5 panel_is 794 880
restart_remote 0.5
check "GuiScale.ini holding 0.5 opens at 1" wait_until 5 panel_is 397 440

restart_remote 1.5
check "GuiScale.ini holding 1.5 opens at 595 x 660" wait_until 5 panel_is 595 660
panel_origin 660
click_at 22 474
check "hiding the LCD at 1.5 gives 595 x 501" wait_until 5 panel_is 595 501
panel_origin 501
move_to 590 496
xdotool click --repeat 2 --delay 80 1
check "a double click on the handle with the LCD hidden gives 397 x 334" \
    wait_until 5 panel_is 397 334

# Qt's scale factor doubles the window as on a screen of twice the density,
# and the panel is drawn at that density, not enlarged.
QT_SCALE_FACTOR=2 restart_remote 1
window_geometry
check "QT_SCALE_FACTOR=2 doubles the window: 794 wide, over 880 high" \
    test "$win_w" -eq 794 -a "$win_h" -gt 880
panel_x=$win_x
panel_y=$((win_y + win_h - 880))
sleep 0.3
grab 360 40 280 96 "$work/lettering-dense.png"
dense=$(edge_energy "$work/lettering-dense.png")
echo "edge energy: QT_SCALE_FACTOR=2 $dense"
check "and its lettering is sharper than scale 1 enlarged" \
    awk -v a="$dense" -v b="$soft" 'BEGIN { exit !(a > 1.3 * b) }'

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
