#!/usr/bin/env bash
# Makes docs/web-remote-phone.png: the web remote's page as a phone in
# portrait shows it (390 x 844 CSS pixels at twice the density), served by
# tessivane-served --demo on this computer only and taken by headless
# Chromium, after a few taps so the LCD shows a program page.
# usage: scripts/screenshot-web.sh [SERVED_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
served="${1:-build/served/tessivane-served}"
work=$(mktemp -d)
served_pid=""
cleanup() {
    [ -n "$served_pid" ] && kill "$served_pid" 2>/dev/null && wait "$served_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

XDG_CONFIG_HOME="$work" "$served" --demo --mode local --port 0 >"$work/served.out" \
    2>"$work/served.err" &
served_pid=$!
for _ in $(seq 100); do [ -s "$work/served.out" ] && break; sleep 0.1; done
link=$(head -n 1 "$work/served.out")
case "$link" in
http://127.0.0.1:*) ;;
*) echo "tessivane-served gave no link: $(cat "$work/served.err")" >&2; exit 1 ;;
esac

# The browser tests' own start of Chromium, so the picture is of the page
# they check.
/usr/bin/python3 - "$link" docs/web-remote-phone.png <<'PY'
import sys
import time

sys.path.insert(0, "tests/browser")
from browser_support import Page, Session

link, picture = sys.argv[1:3]
with Session() as session:
    page = Page(session, link, 390, 844, phone=True, density=2)
    if not page.ready():
        sys.exit("the page did not connect")
    for name in ("One", "Two", "Program"):
        page.tap([name], kind="touch")
        time.sleep(1)
    time.sleep(2)
    page.driver.save_screenshot(picture)
print(picture)
PY
