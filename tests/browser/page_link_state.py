"""The served page says how its link stands: connected to the unit's port;
the program's stale note over a dimmed LCD while the unit does not answer,
gone once it does; reconnecting while the program is away, with no keys to
press, and back on its own when the program returns. tessivane-served ends
within a second of SIGTERM with a browser connected.

usage: page_link_state.py SIM_BINARY SERVED_BINARY
"""

import sys

from browser_support import Checks, Page, Served, Session, Unit, wait_until


def main(sim, served):
    checks = Checks()
    with Session() as session:
        # The unit's first answer never comes; the program's next look, 5 s
        # after the note, gets one.
        unit = Unit(session, sim, "--misbehave", "silent", "--misbehave-times", "1")
        server = Served(session, served, unit)
        page = Page(session, server.link)
        if not checks.check("the page connects", page.ready(), page.describe()):
            checks.finish()
        checks.check("it names the unit's link",
                     page.link_text() == f"Connected to serial {unit.port}", page.link_text())

        def link_look():
            return page.run("return document.getElementById('link').className")

        def lcd_dimmed():
            return page.run("return document.getElementById('lcd').classList.contains('stale')")

        no_answer = f"no answer from {unit.port}"
        checks.check("while the unit does not answer, the page shows the program's note",
                     wait_until(10, lambda: no_answer in page.note_text()), page.note_text())
        checks.check("and the link's state says it is not live", "stale" in link_look(),
                     link_look())
        expected = unit.screen_bits()
        checks.check("once the unit answers, the note goes and the LCD shows its screen",
                     wait_until(15, lambda: page.note_text() == ""
                                and page.lcd_bits() == expected), page.note_text())
        checks.check("live again: not dimmed", not lcd_dimmed() and "live" in link_look(),
                     link_look())

        checks.check("tessivane-served ends within a second of SIGTERM, a browser connected",
                     server.stop())
        checks.check("the page then says it is reconnecting",
                     wait_until(5, lambda: page.link_text() == "Reconnecting…"), page.link_text())
        checks.check("it dims the last screen under a note and offers no keys",
                     lcd_dimmed() and page.note_text() != "" and page.key_count() == 0,
                     (lcd_dimmed(), page.note_text(), page.key_count()))

        server.start()
        checks.check("when the program is back, the page reconnects on its own",
                     page.ready(20), page.link_text())
        before = len(unit.keys())
        page.tap(["One"])
        received = unit.keys_after(before, 1)
        checks.check("and its keys reach the unit again", received == ["One"],
                     f"received {received}")
        server.check_clean_end(checks)
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:3])
