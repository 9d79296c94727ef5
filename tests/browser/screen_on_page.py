"""The served page's LCD is the unit's screen, pixel for pixel: read back
from the canvas of two browsers at once and compared with the simulated
unit's own screen after each of twenty changes, made by taps on one page and
by presses on the unit's own panel, which the mirror follows.

usage: screen_on_page.py SIM_BINARY SERVED_BINARY
"""

import sys

from browser_support import Checks, Page, Served, Session, Unit, wait_until

# Twenty changes, each a key the simulated unit shows a trace of: "page"
# taps it on the first browser, "unit" presses it on the unit's panel.
CHANGES = [
    ("page", "Program"), ("unit", "Increase"), ("page", "Levels"), ("unit", "One"),
    ("page", "Setup"), ("unit", "Two"), ("page", "Parameter"), ("unit", "Decrease"),
    ("page", "Bypass"), ("unit", "Bypass"), ("page", "Processor"), ("unit", "Three"),
    ("page", "Right"), ("unit", "Down"), ("page", "Increase"), ("unit", "Program"),
    ("page", "Four"), ("unit", "Levels"), ("page", "Five"), ("unit", "Setup"),
]


def differing(bits, expected):
    if bits is None or expected is None or len(bits) != len(expected):
        return "unreadable"
    return sum(a != b for a, b in zip(bits, expected))


def main(sim, served):
    checks = Checks()
    with Session() as session:
        unit = Unit(session, sim)
        server = Served(session, served, unit, extra_settings="[follow]\nenabled=1\n")
        pages = [Page(session, server.link), Page(session, server.link, 390, 844, phone=True)]
        if not checks.check("two browsers connect to the page",
                            all(page.ready() for page in pages),
                            [page.describe() for page in pages]):
            checks.finish()

        def both_show(expected):
            return all(page.lcd_bits() == expected for page in pages)

        expected = unit.screen_bits()
        checks.check("at the start both pages show the unit's screen",
                     wait_until(10, lambda: both_show(expected)),
                     [differing(page.lcd_bits(), expected) for page in pages])

        for number, (where, name) in enumerate(CHANGES, 1):
            before = unit.screen_file()
            if where == "page":
                pages[0].tap([name])
            else:
                unit.press_on_panel(name)
            changed = wait_until(10, lambda: unit.screen_file() not in (before, b""))
            expected = unit.screen_bits()
            matched = changed and wait_until(10, lambda: both_show(expected))
            checks.check(f"change {number} ({name} on the {where}): both pages show the unit's "
                         "new screen, pixel for pixel", matched,
                         "the unit's screen did not change" if not changed else
                         [f"{differing(page.lcd_bits(), expected)} pixels differ"
                          for page in pages])
        server.check_clean_end(checks)
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:3])
