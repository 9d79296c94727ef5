#!/usr/bin/env bash
# A soak of the window's web remote, cabled to a tessivane-unit-sim that logs
# every key it receives. A browser's socket first: it hears the hello and the
# unit's screen, and its press reaches the unit. Then 1,000 WebSocket
# connections open and close one after another, a press now and then among
# them, while another client has connected and stopped reading. The remote's
# resident memory after the cycles is within 2 MiB of what it was after a
# warm-up, the traffic log names each browser by address and never the
# secret, and real clicks on the window's panel still reach the unit, in order.
# usage: web_soak_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
real_remote="$2"
python=/usr/bin/python3  # Debian's, which has websocket-client

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

# AddressSanitizer keeps freed memory aside (256 MiB of it) to catch its
# later use, and the resident size would grow with every connection freed:
# here freed memory goes back at once, so what grows is what is kept.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
# The remote as start_remote runs it, with its traffic log.
remote="$work/remote"
printf '#!/bin/sh\nexec "%s" --log-traffic "%s" "$@"\n' "$real_remote" "$work/traffic.log" >"$remote"
chmod +x "$remote"

token=0123456789abcdef0123456789abcdef
web_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# The browsers' side, loopback only, every wait bounded. Prints one line per
# finding for the checks below: "screen 1920", "pressed Program",
# "rss-before KB", "rss-after KB", "cycles N", "refused N".
cat >"$work/soak.py" <<'PY'
import json, os, socket, sys, time
import websocket

pid, port, token, cycles = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
url = "ws://127.0.0.1:%d/r/%s/ws" % (port, token)
origin = "http://127.0.0.1:%d" % port
deadline = time.monotonic() + 240

def resident_kb():
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise SystemExit("no VmRSS for %d" % pid)

# A connection refused for a moment (the server still letting the last one
# go) is tried again; one never taken is a finding.
refused = 0
def connect(**options):
    global refused
    for attempt in range(100):
        try:
            return websocket.create_connection(url, origin=origin, timeout=5, **options)
        except (websocket.WebSocketException, OSError):
            refused += 1
            time.sleep(0.02)
    raise SystemExit("no connection taken after 100 tries")

# The first browser: its messages until the screen, and one press.
first = connect()
keys = {}
screen = None
while screen is None and time.monotonic() < deadline:
    message = first.recv()
    if isinstance(message, bytes):
        screen = message
    else:
        hello = json.loads(message)
        if hello.get("type") == "hello":
            keys = {key["name"]: key["key"] for key in hello["keys"]}
print("screen %d" % (len(screen) if screen is not None else 0), flush=True)
first.send("press %d" % keys["Bypass"])
print("pressed Bypass", flush=True)
first.close()

# Its key messages ask for the screen again, and each new screen goes to
# every browser: the one that stopped reading too.
press = "press %d" % keys["Program"]
def cycle(number):
    socket_ = connect()
    if number % 10 == 0:
        socket_.send(press)
    socket_.close()

for number in range(20):
    cycle(number)
time.sleep(1)
print("rss-before %d" % resident_kb(), flush=True)

# Connected, then never read again, with a small receiving buffer so that
# the server's sending to it backs up.
stalled = connect(sockopt=((socket.SOL_SOCKET, socket.SO_RCVBUF, 4096),))

done = 0
while done < cycles and time.monotonic() < deadline:
    cycle(done)
    done += 1
print("cycles %d" % done, flush=True)
# What the server still had to let go of when the last one closed.
time.sleep(2)
print("rss-after %d" % resident_kb(), flush=True)
print("refused %d" % refused, flush=True)
stalled.sock.close()
PY

# Key centres on the panel, in panel pixels.
declare -A centre=([One]="200 44" [Two]="247 44" [Three]="295 44" [Enter]="341 175")
click_keys() {  # click_keys NAME...: button down and up, 80 ms apart
    local name x y chain=()
    for name in "$@"; do
        read -r x y <<<"${centre[$name]}"
        chain+=(mousemove $((panel_x + x)) $((panel_y + y)) mousedown 1 mouseup 1 sleep 0.08)
    done
    xdotool "${chain[@]}"
}
keys_from() { grep '^key ' "$work/sim.log" | tail -n +"$1" | sed 's/^key //'; }
has_keys_from() { [ "$(keys_from "$1" | wc -l)" -ge "$2" ]; }
found() { sed -n "s/^$1 //p" "$work/soak.out"; }

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim
start_remote "$(printf '[webremote]\nmode=local\nport=%s\ntoken=%s\n' "$web_port" "$token")"
check "the remote's window opens with its web remote on" test -n "$window"
panel_origin 440
listening() { ss -Hltn "sport = :$web_port" | grep -q .; }
check "its web remote listens on port $web_port" wait_until 10 listening

# The window's own clicks, once, before anything is measured.
from=$(($(grep -c '^key ' "$work/sim.log") + 1))
click_keys One Two Three Enter
wait_until 10 has_keys_from "$from" 4
check "clicks on the window's panel reach the unit" \
    test "$(keys_from "$from" | tr '\n' ' ')" = "One Two Three Enter "

# The remote's own process, behind the wrapper's exec.
timeout 300 "$python" "$work/soak.py" "$remote_pid" "$web_port" "$token" 1000 \
    >"$work/soak.out" 2>"$work/soak.err"
soak_status=$?
check "the browsers' side ran to its end" test "$soak_status" -eq 0 || sed 's/^/  | /' "$work/soak.err"
check "a browser hears the unit's screen: 1920 bytes" test "$(found screen)" = 1920
check "its press reaches the unit" grep -q '^key Bypass$' "$work/sim.log"
check "1,000 connect and disconnect cycles" test "$(found cycles)" = 1000
before=$(found rss-before)
after=$(found rss-after)
echo "resident memory: ${before:-?} KiB after the warm-up, ${after:-?} KiB after the cycles" \
    "(connections refused for a moment and taken again: $(found refused))"
check "the remote's resident memory stays within 2 MiB" \
    test -n "$before" -a -n "$after" -a "$((${after:-0} - ${before:-0}))" -le 2048
check "the remote is still running" kill -0 "$remote_pid"

# Every tenth connection pressed Program, in the warm-up's twenty and the
# thousand: they are in the queue ahead of the clicks, and go first.
programs() { grep -c '^key Program$' "$work/sim.log"; }
all_programs_in() { [ "$(programs)" -ge $((2 + 1000 / 10)) ]; }
wait_until 60 all_programs_in
check "every browser's press reaches the unit" test "$(programs)" -eq $((2 + 1000 / 10))
from=$(($(grep -c '^key ' "$work/sim.log") + 1))
click_keys One Two Three Enter
wait_until 10 has_keys_from "$from" 4
check "clicks on the window's panel still reach the unit, in order" \
    test "$(keys_from "$from" | tr '\n' ' ')" = "One Two Three Enter " ||
    keys_from "$from" | sed 's/^/  | /'

check "the traffic log names the browsers by address" grep -q '127\.0\.0\.1' "$work/traffic.log"
check "and never the secret" bash -c "! grep -q '$token' '$work/traffic.log'"
stop "$remote_pid"
remote_pid=""

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
