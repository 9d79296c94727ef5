"""Taps on the served page's keys, as real input events in headless Chromium,
reach the simulated unit in order: a run of fifty taps 80 ms apart loses
none and swaps none, by mouse on a desktop's page and by touch on a
phone's. A key with a hold sends the key on a short tap and its hold once
held, never both; the pressed key shows the panel's highlight while down.

usage: keys_from_page.py SIM_BINARY SERVED_BINARY
"""

import sys
import time

from browser_support import Checks, Page, Served, Session, Unit, wait_until

# Fifty plain keys with repeats, runs of three and steps down and across the
# panel: a sender that merges repeats, sorts by key or races two taps loses
# or swaps some of them.
BURST = ("Nine Nine Three One One One Zero Seven Five Five Two Eight Eight Eight Up Down "
         "Left Right Left Zero Cancel Enter Enter Increase Decrease Decrease Dot Minus "
         "Four Six Zero Zero Select Processor Levels Bypass Bypass Three Two One Seven "
         "Seven Six Five Four Three Two One Zero Nine").split()
assert len(BURST) == 50

# Each row: the key, how long it is held, and by which pointer; then what
# the unit must receive. A held key sends its hold as holdMs (208 ms)
# passes; its release then sends nothing. "One" follows each row, so a key
# sent late on the release shows before it.
HOLDS = [
    ("Program", 0.0, "mouse", ["Program"]),
    ("Program", 0.6, "mouse", ["ProgramHold"]),
    ("Parameter", 0.05, "touch", ["Parameter"]),
    ("SoftKey1", 0.6, "touch", ["SoftKey1Hold"]),
    ("Setup", 0.6, "mouse", ["SetupHold"]),
]


def main(sim, served):
    checks = Checks()
    with Session() as session:
        unit = Unit(session, sim)
        server = Served(session, served, unit)
        # The mouse on a desktop window's page, a finger on a phone's.
        pages = {"mouse": Page(session, server.link),
                 "touch": Page(session, server.link, 390, 844, phone=True)}
        if not checks.check("the page connects and lays out the panel's 31 keys, on a desktop "
                            "and on a phone", all(page.ready() for page in pages.values()),
                            [page.describe() for page in pages.values()]):
            checks.finish()

        for kind, page in pages.items():
            before = len(unit.keys())
            page.tap(BURST, gap=0.08, kind=kind)
            received = unit.keys_after(before, len(BURST))
            checks.check(f"fifty {kind} taps 80 ms apart reach the unit, all of them, in order",
                         received == BURST, f"received {received}")
            # The rate limit allows 20 a second; the next run starts afresh.
            time.sleep(1.5)

        for name, seconds, kind, expected in HOLDS:
            before = len(unit.keys())
            pages[kind].hold(name, seconds, kind)
            pages[kind].tap(["One"], kind=kind)
            received = unit.keys_after(before, len(expected) + 1)
            checks.check(f"{name} held {seconds} s by {kind} sends {' '.join(expected)}",
                         received == expected + ["One"], f"received {received}")

        # The highlight is the window's: white at half opacity, while down.
        page = pages["mouse"]
        builder, pointer = page.pointer("mouse")
        pointer.move_to(page.key("Five")).pointer_down()
        builder.perform()
        shade = page.run("return getComputedStyle(arguments[0]).backgroundColor",
                         page.key("Five"))
        checks.check("a key held down shows white at half opacity",
                     shade == "rgba(255, 255, 255, 0.5)", shade)
        builder, pointer = page.pointer("mouse")
        pointer.pointer_up()
        builder.perform()
        checks.check("and the highlight goes once it is released", wait_until(
            2, lambda: not page.run("return arguments[0].classList.contains('pressed')",
                                    page.key("Five"))))
        server.check_clean_end(checks)
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:3])
