#!/usr/bin/env bash
# icons_match_drawing.sh DRAW_APP_ICON ICON_DIR APP_ID SIZE...
# Draws every icon afresh and compares it with the committed one: the PNGs
# pixel by pixel (their compressed bytes may differ with the zlib version),
# the SVG byte for byte.
set -euo pipefail
draw="$1" icon_dir="$2" app_id="$3"
shift 3
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
status=0
for size in "$@"; do
    committed="$icon_dir/${size}x${size}/apps/$app_id.png"
    "$draw" "$fresh/$size.png" "$size"
    differing=$(compare -metric AE "$committed" "$fresh/$size.png" null: 2>&1) || true
    if [ "$differing" != "0" ]; then
        echo "the ${size}x${size} icon differs from its drawing ($differing pixels);" \
            "redraw with the app_icons target" >&2
        status=1
    fi
done
"$draw" "$fresh/icon.svg"
if ! cmp -s "$icon_dir/scalable/apps/$app_id.svg" "$fresh/icon.svg"; then
    echo "the scalable icon differs from its drawing; redraw with the app_icons target" >&2
    status=1
fi
exit $status
