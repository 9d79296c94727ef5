"""The served page fits the screen it is on: on a phone in portrait, a tablet
and a desktop window it shows the whole panel, the LCD below it at the same
width, the link's state and Program Change, with no scrolling sideways (nor
down); each key area lies over its key in the picture, where the program's
hello puts it; and nothing on it breaks the page's Content-Security-Policy.

usage: page_layout.py SIM_BINARY SERVED_BINARY
"""

import json
import sys

import websocket

from browser_support import Checks, Page, Served, Session, Unit

# Each row: a name, the viewport in CSS pixels, and whether it is a touch
# device with a phone's or tablet's viewport rules.
VIEWPORTS = [
    ("phone in portrait", 390, 844, True),
    ("small phone", 320, 568, True),
    ("tablet", 820, 1180, True),
    ("desktop window", 1280, 800, False),
    ("short desktop window", 1366, 600, False),
]

PARTS = ["panel-picture", "lcd", "link", "program-number", "program-go"]

GEOMETRY = """
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const keys = {};
    for (const key of document.querySelectorAll('#keys .key')) {
        keys[key.getAttribute('aria-label')] = key.getBoundingClientRect().toJSON();
    }
    return {
        viewport: [innerWidth, innerHeight],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        parts: Object.fromEntries(arguments[0].map((id) => [id, box(id)])),
        screen: box('screen'),
        rendering: getComputedStyle(document.getElementById('lcd')).imageRendering,
        keys: keys,
    };"""


def program_hello(link):
    """The hello the program sends, as a second client of its own hears it."""
    url = "ws" + link[len("http"):] + "ws"
    origin = link.split("/r/")[0]
    connection = websocket.create_connection(url, timeout=5, origin=origin)
    try:
        return json.loads(connection.recv())
    finally:
        connection.close()


def inside(box, width, height):
    return (box["width"] > 0 and box["height"] > 0 and box["left"] >= 0 and box["top"] >= 0
            and box["right"] <= width + 0.5 and box["bottom"] <= height + 0.5)


def misplaced_keys(geometry, hello):
    """Keys whose area is not where the hello puts it over the picture, to a
    CSS pixel."""
    picture = geometry["parts"]["panel-picture"]
    across = picture["width"] / hello["panel"]["width"]
    down = picture["height"] / hello["panel"]["height"]
    wrong = []
    for key in hello["keys"]:
        box = geometry["keys"].get(key["name"])
        expected = (picture["left"] + key["x"] * across, picture["top"] + key["y"] * down,
                    key["w"] * across, key["h"] * down)
        if box is None or any(abs(a - b) > 1 for a, b in zip(
                (box["left"], box["top"], box["width"], box["height"]), expected)):
            wrong.append(key["name"])
    return wrong


def main(sim, served):
    checks = Checks()
    with Session() as session:
        unit = Unit(session, sim)
        server = Served(session, served, unit)
        hello = program_hello(server.link)
        checks.check("the hello names the panel's 31 keys", len(hello.get("keys", [])) == 31,
                     hello)
        for name, width, height, touch in VIEWPORTS:
            page = Page(session, server.link, width, height, phone=touch)
            if not checks.check(f"{name} ({width}x{height}): the page connects", page.ready(),
                                page.describe()):
                continue
            geometry = page.run(GEOMETRY, PARTS)
            view_width, view_height = geometry["viewport"]
            checks.check(f"{name}: nothing to scroll to, sideways or down",
                         geometry["scroll"][0] <= view_width
                         and geometry["scroll"][1] <= view_height, geometry["scroll"])
            hidden = [part for part, box in geometry["parts"].items()
                      if not inside(box, view_width, view_height)]
            checks.check(f"{name}: the panel, the LCD, the link's state and Program Change "
                         "are all in view", not hidden, f"not in view: {hidden}")
            picture = geometry["parts"]["panel-picture"]
            checks.check(f"{name}: the LCD is below the panel, at its width",
                         abs(geometry["screen"]["width"] - picture["width"]) <= 1
                         and geometry["screen"]["top"] >= picture["bottom"] - 1,
                         (geometry["screen"], picture))
            checks.check(f"{name}: the LCD's pixels stay sharp squares",
                         geometry["rendering"] == "pixelated", geometry["rendering"])
            wrong = misplaced_keys(geometry, hello)
            checks.check(f"{name}: every key area lies over its key", not wrong,
                         f"misplaced: {wrong}")
            # A refusal by the page's Content-Security-Policy (an inline
            # style, a script from elsewhere) shows here as an error.
            errors = [entry["message"] for entry in page.driver.get_log("browser")
                      if entry["level"] == "SEVERE"]
            checks.check(f"{name}: the browser reports no error", not errors, errors)
            page.close()
        server.check_clean_end(checks)
    checks.finish()


if __name__ == "__main__":
    main(*sys.argv[1:3])
