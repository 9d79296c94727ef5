"""The web remote's page on the loopback, timed as dump_to_pixels and
click_to_unit time the window: tessivane-served runs on a pseudo-terminal of
this tool's, which passes everything on to tessivane-unit-sim and back, so
the tool writes the unit's bytes and reads the program's, each with its time.
Headless Chromium shows the page.

- A dump's last byte to the page's canvas changing: with the mirror
  following the unit, each of the program's looks is answered with a screen
  the unit's own panel has just changed; the tool holds back the dump's last
  byte, writes it, and the page, watching its canvas in a loop of its own,
  notes when the pixels differ.
- A press on the page to the key message's last byte at the unit: a tap on
  a keypad digit, from the pointerdown's time in the page to the read that
  completed the message.

The page's clock (performance.now) is set against this tool's monotonic
clock by the quickest of a few round trips over the DevTools socket before
each trial; half that round trip bounds the error, and is printed.

usage: web_page_latency.py SERVED_BINARY SIM_BINARY TRIALS
Prints a line a trial: "dump to canvas: MS ms" and "press to unit: MS ms".
"""

import json
import os
import random
import select
import sys
import time
import tty
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
from browser_support import Page, Served, Session, Unit, wait_until  # noqa: E402

SYSEX_START = 0xF0
SYSEX_END = 0xF7
SCREEN_REQUEST_CODE = 0x18
KEY_MESSAGE_CODE = 0x01
DUMP_LENGTH = 3872
# Between the bulk of the dump and its last byte, as dump_to_pixels waits:
# the program has read the bulk, and is still well short of its 50 ms quiet
# line.
BEFORE_LAST_BYTE = 0.015
# Turning the unit to another page redraws most of its screen.
PAGE_KEYS = ["Program", "Parameter", "Setup", "Levels"]
DIGITS = "One Two Three Four Five Six Seven Eight Nine Zero".split()

# The page's canvas, read in a loop that gives way to every other task (a
# message port, not a timer, so no 4 ms clamp): each difference from the
# last read is noted with its time.
WATCH_CANVAS = """
    const lcd = document.getElementById('lcd');
    const context = lcd.getContext('2d');
    const read = () => new Uint32Array(
        context.getImageData(0, 0, lcd.width, lcd.height).data.buffer);
    let last = read();
    window.canvasChanges = [];
    const loop = new MessageChannel();
    loop.port1.onmessage = () => {
        const now = read();
        if (now.some((word, i) => word !== last[i])) {
            window.canvasChanges.push(performance.now());
            last = now;
        }
        loop.port2.postMessage(0);
    };
    loop.port2.postMessage(0);"""

# The time the browser gave each pointerdown on the page.
WATCH_PRESSES = """
    window.pointerDowns = [];
    document.addEventListener('pointerdown', (event) => {
        window.pointerDowns.push(event.timeStamp);
    }, true);"""


class Relay:
    """The program's serial port is our pseudo-terminal; its bytes go on to
    the simulated unit's, and the unit's come back, whole message by whole
    message."""

    def __init__(self, unit):
        self.master, self._slave = os.openpty()
        tty.setraw(self.master)
        self.port = os.ttyname(self._slave)[len("/dev/"):]
        self.unit = os.open("/dev/" + unit.port, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.unit)
        self._from_program = bytearray()
        self._from_unit = bytearray()

    @staticmethod
    def _take_message(pending):
        start = pending.find(bytes([SYSEX_START]))
        if start < 0:
            pending.clear()
            return None
        del pending[:start]
        end = pending.find(bytes([SYSEX_END]))
        if end < 0:
            return None
        message = bytes(pending[:end + 1])
        del pending[:end + 1]
        return message

    def next_from_program(self, seconds):
        """The program's next whole message and the time of the read that
        completed it; the unit's messages meanwhile go on at once."""
        deadline = time.monotonic() + seconds
        while True:
            message = self._take_message(self._from_program)
            if message is not None:
                return message, self._program_read
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("the program sent nothing within %s s" % seconds)
            ready, _, _ = select.select([self.master, self.unit], [], [], left)
            if self.master in ready:
                self._from_program += os.read(self.master, 4096)
                self._program_read = time.monotonic()
            if self.unit in ready:
                self._from_unit += os.read(self.unit, 4096)
                while (reply := self._take_message(self._from_unit)) is not None:
                    os.write(self.master, reply)

    def to_unit(self, message):
        os.write(self.unit, message)

    def answer_held(self, request):
        """Passes the request on and its dump back, the last byte held
        back a moment; returns the time that byte was written."""
        self.to_unit(request)
        deadline = time.monotonic() + 2
        while (dump := self._take_message(self._from_unit)) is None:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.unit], [], [], left)[0]:
                raise RuntimeError("the simulated unit sent no dump within 2 s")
            self._from_unit += os.read(self.unit, 4096)
        if len(dump) != DUMP_LENGTH:
            raise RuntimeError(f"the simulated unit answered with {len(dump)} bytes, not a dump")
        os.write(self.master, dump[:-1])
        time.sleep(BEFORE_LAST_BYTE)
        os.write(self.master, dump[-1:])
        return time.monotonic()


class PageClock:
    """The page's clock against ours, asked straight over the browser's
    DevTools socket: a round trip there takes a few tenths of a millisecond,
    where one through WebDriver takes some milliseconds, and not evenly."""

    def __init__(self, page):
        address = page.driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen(f"http://{address}/json", timeout=5) as answer:
            targets = json.load(answer)
        target = next(t for t in targets if t["type"] == "page")
        self._socket = websocket.create_connection(target["webSocketDebuggerUrl"],
                                                   suppress_origin=True, timeout=5)
        self._asked = 0

    def _page_now(self):
        self._asked += 1
        self._socket.send(json.dumps({"id": self._asked, "method": "Runtime.evaluate", "params": {
            "expression": "performance.now()", "returnByValue": True}}))
        while True:
            answer = json.loads(self._socket.recv())
            if answer.get("id") == self._asked:
                return answer["result"]["result"]["value"]

    def offset(self):
        """(offset, error) in ms: a page time plus offset is a time of
        time.monotonic in ms, give or take error."""
        trips = []
        for _ in range(15):
            before = time.monotonic() * 1000
            at = self._page_now()
            after = time.monotonic() * 1000
            trips.append((after - before, (before + after) / 2 - at))
        trip, offset = min(trips)
        return offset, trip / 2

    def close(self):
        self._socket.close()


def is_screen_request(message):
    return len(message) == 6 and message[4] == SCREEN_REQUEST_CODE


def is_key(message):
    return len(message) == 14 and message[4] == KEY_MESSAGE_CODE


def next_screen_request(relay):
    while True:
        message, _ = relay.next_from_program(5)
        if is_screen_request(message):
            return message
        relay.to_unit(message)


def dumps_to_canvas(session, served, unit, trials):
    relay = Relay(unit)
    server = Served(session, served, relay, extra_settings="[follow]\nenabled=1\n")
    # The start's look is answered before the page is there to watch.
    relay.answer_held(next_screen_request(relay))
    page = Page(session, server.link)
    if not page.ready() or not wait_until(5, lambda: page.run(
            "return document.getElementById('note').hidden")):
        raise RuntimeError("the page did not connect and show the screen")
    page.run(WATCH_CANVAS)
    clock = PageClock(page)
    errors = []
    for trial in range(trials):
        request = next_screen_request(relay)
        before = unit.screen_file()
        unit.press_on_panel(PAGE_KEYS[trial % len(PAGE_KEYS)])
        if not wait_until(2, lambda: unit.screen_file() not in (before, b"")):
            raise RuntimeError("the unit's panel did not change its screen")
        offset, error = clock.offset()
        errors.append(error)
        page.run("window.canvasChanges = []")
        last_byte = relay.answer_held(request) * 1000
        changed = wait_until(2, lambda: page.run("return window.canvasChanges[0]"))
        if not changed:
            raise RuntimeError("the page's canvas did not change within 2 s of a dump")
        print(f"dump to canvas: {changed + offset - last_byte:.3f} ms", flush=True)
    print(f"clock error, dumps: at most {max(errors):.3f} ms", flush=True)
    clock.close()
    server.stop()


def presses_to_unit(session, served, unit, trials):
    relay = Relay(unit)
    # No screen request after a digit, as click_to_unit sets the window.
    server = Served(session, served, relay,
                    extra_settings="[screenupdate]\nIDC_SCREEN_UPDATE_ON_NUMS=0\n")
    relay.answer_held(next_screen_request(relay))
    page = Page(session, server.link)
    if not page.ready():
        raise RuntimeError("the page did not connect")
    page.run(WATCH_PRESSES)
    clock = PageClock(page)
    errors = []
    for trial in range(trials):
        offset, error = clock.offset()
        errors.append(error)
        page.run("window.pointerDowns = []")
        page.tap([DIGITS[trial % len(DIGITS)]], gap=0)
        message, last_byte = relay.next_from_program(2)
        if not is_key(message):
            raise RuntimeError("a tap on the page sent no key message first")
        relay.to_unit(message)
        down = page.run("return window.pointerDowns[0]")
        print(f"press to unit: {last_byte * 1000 - (down + offset):.3f} ms", flush=True)
        # The gap varies, so the taps do not fall in step with any timer.
        time.sleep(0.04 + random.random() * 0.03)
    print(f"clock error, presses: at most {max(errors):.3f} ms", flush=True)
    clock.close()
    server.stop()


def main(served, sim, trials):
    with Session() as session:
        unit = Unit(session, sim)
        dumps_to_canvas(session, served, unit, int(trials))
        presses_to_unit(session, served, unit, int(trials))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: web_page_latency.py SERVED_BINARY SIM_BINARY TRIALS")
    main(*sys.argv[1:4])
