"""Program Change on the served page sends the unit what Eventide > Program
Change sends: Cancel twenty times, Program, the digits, Enter, Select,
Parameter. A field that is no program number sends nothing.

usage: program_change_on_page.py SIM_BINARY SERVED_BINARY
"""

import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser_support import Checks, Page, Served, Session, Unit

DIGIT_KEYS = "Zero One Two Three Four Five Six Seven Eight Nine".split()


def dialog_keys(number):
    return ["Cancel"] * 20 + ["Program"] + [DIGIT_KEYS[int(d)] for d in number] + [
        "Enter", "Select", "Parameter"]


# Each row: what is typed, how it is sent (the Go button or the keyboard's
# Enter), and the number that reaches the unit, or None for nothing.
CASES = [
    ("42", "go", "42"),
    ("7", "enter", "7"),
    ("12345678", "go", "12345678"),
    ("123456789", "go", "12345678"),  # the field takes eight digits, as the unit does
    ("09", "enter", "09"),
    ("", "go", None),
    ("4a", "go", None),
    ("-3", "enter", None),
]


def main(sim, served):
    checks = Checks()
    with Session() as session:
        unit = Unit(session, sim)
        server = Served(session, served, unit)
        page = Page(session, server.link)
        if not checks.check("the page connects", page.ready(), page.describe()):
            checks.finish()
        field = page.driver.find_element(By.ID, "program-number")
        go = page.driver.find_element(By.ID, "program-go")

        for typed, way, number in CASES:
            before = len(unit.keys())
            field.clear()
            field.send_keys(typed)
            if way == "go":
                go.click()
            else:
                field.send_keys(Keys.ENTER)
            # A tap after it marks where its keys end; nothing may come first
            # when nothing is sent.
            page.tap(["Bypass"])
            expected = (dialog_keys(number) if number is not None else []) + ["Bypass"]
            received = unit.keys_after(before, len(expected))
            sent = f"program {number}" if number is not None else "nothing"
            checks.check(f"{typed!r} sent by {way} sends {sent}", received == expected,
                         f"received {received}")
        server.check_clean_end(checks)
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:3])
