"""A browser's side of the web remote's WebSocket, for the served_*.sh tests:
it connects as the page does (the page's own Origin), names on a line each
message it hears, presses the keys it is given, and stays connected until
the server closes the connection.

usage: /usr/bin/python3 served_client.py LINK [--after-screen] [KEY_NAME...]

Lines on stdout, each flushed:
  hello KEYS          the hello, with the number of key areas
  state LINK | NOTE   each state message
  screen              each screen (1920 bytes)
  sent                once every key has been pressed
  closed              when the server has closed the connection
With --after-screen the keys wait for the first screen: a link that comes
up late has then reached the unit.
"""

import json
import sys
import time

import websocket

SCREEN_BYTES = 1920
LIMIT_SECONDS = 60  # the whole run, however the server behaves


def say(line):
    print(line, flush=True)


def main():
    link = sys.argv[1]
    after_screen = "--after-screen" in sys.argv[2:]
    names = [word for word in sys.argv[2:] if word != "--after-screen"]
    host = link.split("/")[2]
    if not host.startswith("127."):
        sys.exit("served_client.py: loopback links only, not " + host)
    deadline = time.monotonic() + LIMIT_SECONDS
    socket = websocket.create_connection(link.replace("http://", "ws://", 1) + "ws",
                                         origin="http://" + host, timeout=LIMIT_SECONDS)
    keys = {}
    pressed = False
    while time.monotonic() < deadline:
        try:
            message = socket.recv()
        except (websocket.WebSocketConnectionClosedException, ConnectionError, OSError):
            break
        if isinstance(message, bytes):
            if len(message) != SCREEN_BYTES:
                sys.exit(f"served_client.py: a screen of {len(message)} bytes")
            say("screen")
        elif message == "":
            break  # the close frame
        else:
            body = json.loads(message)
            if body["type"] == "hello":
                keys = {key["name"]: key["key"] for key in body["keys"]}
                say(f"hello {len(body['keys'])}")
            elif body["type"] == "state":
                say(f"state {body['link']} | {body['note']}")
        ready = keys and (not after_screen or isinstance(message, bytes))
        if ready and not pressed:
            for name in names:
                socket.send(f"press {keys[name]}")
            pressed = True
            say("sent")
    say("closed")


if __name__ == "__main__":
    main()
