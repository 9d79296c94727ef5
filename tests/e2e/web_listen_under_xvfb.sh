#!/usr/bin/env bash
# Where the window's web remote listens, cabled to a tessivane-unit-sim:
# "This computer only" (mode=local) listens on 127.0.0.1 alone, so another
# address of this machine is refused while 127.0.0.1 serves the page (the
# test knocks only on loopback addresses: 127.0.0.2 stands for every other
# one, and the socket's own address, 127.0.0.1 and not 0.0.0.0, for the rest); "Local network" answers on another loopback
# address too; and off listens on nothing at all.
# usage: web_listen_under_xvfb.sh SIM_BINARY REMOTE_BINARY
set -uo pipefail
sim="$1"
remote="$2"
python=/usr/bin/python3  # Debian's, which has what the checks import

here=$(dirname "$0")
# shellcheck source=tests/e2e/xvfb_support.sh
. "$here/xvfb_support.sh"

token=0123456789abcdef0123456789abcdef
# A port nothing listens on now; the remote takes it a moment later.
free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# connect_to ADDRESS PORT: prints "answered" or "refused" (or the error), in
# at most two seconds.
connect_to() {
    "$python" - "$1" "$2" <<'PY'
import socket, sys
address, port = sys.argv[1], int(sys.argv[2])
family = socket.AF_INET6 if ":" in address else socket.AF_INET
s = socket.socket(family, socket.SOCK_STREAM)
s.settimeout(2)
try:
    s.connect((address, port))
    print("answered")
except ConnectionRefusedError:
    print("refused")
except OSError as error:
    print(error)
PY
}
# The status of GET of the page on ADDRESS.
page_status() {  # page_status ADDRESS PORT
    "$python" - "$1" "$2" "$token" <<'PY'
import http.client, sys
address, port, token = sys.argv[1], int(sys.argv[2]), sys.argv[3]
try:
    connection = http.client.HTTPConnection(address, port, timeout=5)
    connection.request("GET", "/r/%s/" % token)
    print(connection.getresponse().status)
except OSError as error:
    print(error)
PY
}
# The local addresses listening on PORT, one per line.
listening_on() { ss -Hltn "sport = :$1" | awk '{ print $4 }' | sort -u; }
is_listening() { [ -n "$(listening_on "$1")" ]; }
remote_sockets() { ss -Hltnp | grep -c "pid=$remote_pid,"; }
web_settings() {  # web_settings MODE PORT
    printf '[webremote]\nmode=%s\nport=%s\ntoken=%s\n' "$1" "$2" "$token"
}

export XDG_CONFIG_HOME="$work/config"
start_display
start_sim

port_local=$(free_port)
start_remote "$(web_settings local "$port_local")"
check "the remote's window opens with the web remote on this computer only" test -n "$window"
check "it listens on port $port_local" wait_until 10 is_listening "$port_local"
check "on 127.0.0.1 and nowhere else" test "$(listening_on "$port_local")" = "127.0.0.1:$port_local" ||
    listening_on "$port_local" | sed 's/^/  | /'
check "127.0.0.1 serves the page" test "$(page_status 127.0.0.1 "$port_local")" = 200
# What the check with the web remote off below counts, seen here.
check "the remote's process holds that one listening socket" test "$(remote_sockets)" -eq 1
check "127.0.0.2, another loopback address, is refused" \
    test "$(connect_to 127.0.0.2 "$port_local")" = refused
stop "$remote_pid"
remote_pid=""

# The other way round, so the refusal above is the mode's and not the
# address's: every interface, another loopback address included.
port_network=$(free_port)
start_remote "$(web_settings network "$port_network")"
check "the remote's window opens with the web remote on the local network" test -n "$window"
check "it listens on port $port_network" wait_until 10 is_listening "$port_network"
check "on every interface" \
    grep -q -E '^(0\.0\.0\.0|\*|\[::\]):' <(listening_on "$port_network")
check "127.0.0.2 serves the page" test "$(page_status 127.0.0.2 "$port_network")" = 200
stop "$remote_pid"
remote_pid=""

start_remote "$(web_settings off "$port_local")"
check "the remote's window opens with the web remote off" test -n "$window"
# The window is up, so start-up, the web remote's apply included, is past.
check "the remote's process listens on nothing" test "$(remote_sockets)" -eq 0 ||
    ss -Hltnp | grep "pid=$remote_pid," | sed 's/^/  | /'
check "nothing listens on port $port_local" test -z "$(listening_on "$port_local")"
stop "$remote_pid"
remote_pid=""

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
