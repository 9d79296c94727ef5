"""Shared by the browser tests: the simulated unit with its key log, its
screen and its own panel; tessivane-served cabled to it; headless Chromium
through WebDriver on the served page; the checks and their closing line.

Everything a test starts is ended when it leaves its `Session`, on failure
and on SIGTERM (ctest's timeout) too. Every wait is bounded, and every
address is a loopback one.
"""

import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By

LCD_WIDTH = 240
LCD_HEIGHT = 64


def wait_until(seconds, predicate, step=0.02):
    """Polls predicate until it returns something true or `seconds` pass;
    returns its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        answer = predicate()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(step)


def free_port():
    """A loopback port free just now, for a server that must come back on
    the same one; the few moments until it listens are a test's risk."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Checks:
    """Each check prints "ok: ..." or "FAILED: ..." and is counted, as the
    shell tests' checks are; finish() prints "N passed, N failed" and ends
    the script, non-zero when any failed."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, what, ok, detail=None):
        if ok:
            print("ok: " + what, flush=True)
            self.passed += 1
        else:
            print("FAILED: " + what, flush=True)
            if detail:
                for line in str(detail).splitlines():
                    print("  | " + line)
            self.failed += 1
        return bool(ok)

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed", flush=True)
        sys.exit(1 if self.failed else 0)


def _tail(path, lines=15):
    try:
        with open(path, errors="replace") as file:
            return "".join(file.readlines()[-lines:])
    except OSError:
        return ""


def _first_line(path):
    """The file's first line once it is whole, else ""."""
    try:
        with open(path, errors="replace") as file:
            line = file.readline()
    except OSError:
        return ""
    return line.rstrip("\n") if line.endswith("\n") else ""


def _png_bits(path):
    """A 240 x 64 PNG as 15360 characters, '1' for a bright pixel, '0' for
    a dark one; None when it cannot be read (e.g. replaced meanwhile)."""
    result = subprocess.run(
        ["convert", path, "-colorspace", "Gray", "-depth", "8", "gray:-"],
        capture_output=True, timeout=10)
    gray = result.stdout
    if result.returncode != 0 or len(gray) != LCD_WIDTH * LCD_HEIGHT:
        return None
    return "".join("1" if level > 127 else "0" for level in gray)


class Unit:
    """tessivane-unit-sim on a new pty: it logs each key it receives as
    "key NAME" and keeps its screen as a PNG; lines on its standard input
    press its own panel."""

    def __init__(self, session, binary, *options):
        self.log_path = os.path.join(session.work, "sim.log")
        self.png_path = os.path.join(session.work, "unit.png")
        out_path = os.path.join(session.work, "sim.out")
        with open(out_path, "w") as out:
            self.process = subprocess.Popen(
                [binary, "--log", self.log_path, "--screen-png", self.png_path, *options],
                stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT, text=True)
        session.own(self.process)
        first = wait_until(10, lambda: _first_line(out_path))
        if not first.startswith("pts/"):
            raise RuntimeError("the simulated unit did not start: " + _tail(out_path))
        self.port = first
        wait_until(10, lambda: os.path.exists(self.png_path))

    def lines(self):
        try:
            with open(self.log_path) as file:
                return [line.rstrip("\n") for line in file]
        except FileNotFoundError:
            return []

    def keys(self):
        """The keys received so far, by name, in arrival order."""
        return [line[4:] for line in self.lines() if line.startswith("key ")]

    def keys_after(self, count, expected_count, seconds=20):
        """The keys after the first `count`, once there are `expected_count`
        of them (or the time is up); a few more arriving late show too."""
        wait_until(seconds, lambda: len(self.keys()) - count >= expected_count)
        time.sleep(0.3)  # time enough for a key that should not come to arrive
        return self.keys()[count:]

    def press_on_panel(self, name):
        self.process.stdin.write(f"press {name}\n")
        self.process.stdin.flush()

    def screen_file(self):
        try:
            with open(self.png_path, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return b""

    def screen_bits(self):
        return _png_bits(self.png_path)


class Served:
    """tessivane-served on the unit's pty, set up by settings.ini as the
    window leaves it; `link` is the page's address once it listens."""

    def __init__(self, session, binary, unit, port=None, extra_settings=""):
        self.session = session
        self.binary = binary
        self.token = secrets.token_hex(16)
        port = port or free_port()
        config = os.path.join(session.work, "config")
        folder = os.path.join(config, "Brindlewick", "Brindlewick's Tessivane Remote")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as file:
            file.write(f"[communication]\nmode=SERIAL\n[serial]\nport={unit.port}\n"
                       f"[webremote]\nmode=local\nport={port}\ntoken={self.token}\n"
                       + extra_settings)
        self.environment = dict(os.environ, XDG_CONFIG_HOME=config)
        self.process = None
        self.start()

    def start(self):
        self.out_path = os.path.join(self.session.work, "served.out")
        self.err_path = os.path.join(self.session.work, "served.err")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([self.binary], stdout=out, stderr=err,
                                            env=self.environment)
        self.session.own(self.process)
        prefix = "tessivane-served: listening on 127.0.0.1:"
        listening = wait_until(10, lambda: next(
            (line for line in _tail(self.out_path).splitlines() if line.startswith(prefix)),
            None) or self.process.poll() is not None)
        if not isinstance(listening, str):
            raise RuntimeError("tessivane-served did not listen:\n"
                               + _tail(self.out_path) + _tail(self.err_path))
        self.port = int(listening[len(prefix):])
        self.link = f"http://127.0.0.1:{self.port}/r/{self.token}/"

    def stop(self, seconds=1):
        """SIGTERM, as systemd ends it; True when it ended within `seconds`
        (else it is killed)."""
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False

    def check_clean_end(self, checks):
        """The last check of a test: SIGTERM ends the server with status 0,
        which a sanitizer's report (a leak, an error) would not leave."""
        checks.check("tessivane-served ends on SIGTERM with status 0",
                     self.stop(10) and self.process.returncode == 0,
                     f"status {self.process.returncode}\n" + self.output())

    def output(self):
        return _tail(self.out_path) + _tail(self.err_path)


class Page:
    """The served page in one headless Chromium."""

    def __init__(self, session, link, width=1000, height=1000, phone=False, density=1):
        profile = tempfile.mkdtemp(dir=session.work, prefix="chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--user-data-dir=" + profile,
                         f"--window-size={width},{height}"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(shutil.which("chromedriver"),
                          log_path=os.path.join(profile, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)
        session.own(self)
        # The viewport in CSS pixels, its density, and for a phone or a
        # tablet the touch screen and a mobile browser's viewport rules.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": density, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": phone, "maxTouchPoints": 5})
        self.driver.get(link)

    def close(self):
        try:
            self.driver.quit()
        except Exception:  # the browser may be gone already; it is cleanup
            pass

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def key_count(self):
        return self.run("return document.querySelectorAll('#keys .key').length")

    def link_text(self):
        return self.driver.find_element(By.ID, "link-text").text

    def note_text(self):
        return self.run("const n = document.getElementById('note');"
                        "return n.hidden ? '' : n.textContent")

    def ready(self, seconds=15):
        """True once the page has the program's hello (its 31 keys) and says
        it is connected."""
        return wait_until(seconds, lambda: self.key_count() == 31
                          and self.link_text().startswith("Connected"))

    def describe(self):
        """A line on what the browser shows, for a failed check."""
        keys = self.run("return document.getElementById('keys') === null ? -1 :"
                        " document.querySelectorAll('#keys .key').length")
        if keys < 0:
            return f"not the page: {self.driver.title!r} at {self.driver.current_url}"
        return f"{keys} keys; {self.link_text()!r}; note {self.note_text()!r}"

    def key(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'#keys .key[aria-label="{name}"]')

    def lcd_bits(self):
        """The canvas as 15360 characters, '1' for a bright pixel."""
        return self.run("""
            const lcd = document.getElementById('lcd');
            const rgba = lcd.getContext('2d').getImageData(0, 0, lcd.width, lcd.height).data;
            let bits = '';
            for (let i = 0; i < rgba.length; i += 4) {
                bits += rgba[i] + rgba[i + 1] + rgba[i + 2] > 3 * 127 ? '1' : '0';
            }
            return bits;""")

    def pointer(self, kind="mouse"):
        """Real input events from one pointer: a mouse or a finger. The moves
        take no time, so the pauses are the only gaps between events."""
        device = PointerInput(interaction.POINTER_TOUCH if kind == "touch"
                              else interaction.POINTER_MOUSE, kind)
        builder = ActionBuilder(self.driver, mouse=device, duration=0)
        return builder, builder.pointer_action

    def tap(self, names, gap=0.08, kind="mouse"):
        """Taps the keys `names` in one action chain, `gap` seconds apart."""
        builder, pointer = self.pointer(kind)
        for name in names:
            pointer.move_to(self.key(name)).pointer_down().pointer_up().pause(gap)
        builder.perform()

    def hold(self, name, seconds, kind="mouse"):
        builder, pointer = self.pointer(kind)
        pointer.move_to(self.key(name)).pointer_down().pause(seconds).pointer_up()
        builder.perform()


class Session:
    """The work folder and everything started in it, ended in reverse order."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="tessivane-browser-")
        self._owned = []
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def own(self, thing):
        self._owned.append(thing)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for thing in reversed(self._owned):
            if isinstance(thing, Page):
                thing.close()
            elif thing.poll() is None:
                thing.terminate()
                try:
                    thing.wait(5)
                except subprocess.TimeoutExpired:
                    thing.kill()
                    thing.wait()
        shutil.rmtree(self.work, ignore_errors=True)
        return False
